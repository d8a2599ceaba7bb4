// Keeps the integer-program library non-empty while it has no other source.
namespace zor_mip_detail { int mip_library_anchor = 0; }
