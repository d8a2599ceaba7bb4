// Keeps the modelling-layer library non-empty until it has sources.
namespace mip_detail { int model_library_anchor = 0; }
