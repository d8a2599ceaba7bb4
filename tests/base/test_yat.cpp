// Tests of the XML element tree: readers, the pattern checker, the writer.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "zor/base/yat.h"
#include "tests/support/xhstt_data.h"

namespace {

// Reads a string that must be well formed.
YatElt Read(const std::string &xml)
{
  // Both start NULL so that a failed read leaves nothing but the error record to free.
  YatElt elt = NULL;
  YatErrorRecord ke = NULL;
  bool ok = YatReadString(xml.c_str(), &elt, &ke);
  // On failure the parser's message goes into the test output, the record is freed and NULL is
  // returned; callers ASSERT_NE on the result.
  EXPECT_TRUE(ok) << xml << ": " << (ke != NULL ? YatErrorString(ke) : "");
  if( !ok )
  {
    YatErrorFree(ke);
    return NULL;
  }
  return elt;
}

// A file holding the given bytes, opened for reading.
FILE *FileOf(const std::string &bytes)
{
  // A temporary regular file, so the reader sees a real file descriptor; rewinding puts the read
  // position back at byte 0 after the write.
  FILE *fp = tmpfile();
  fwrite(bytes.data(), 1, bytes.size(), fp);
  rewind(fp);
  return fp;
}

template <typename F> std::string Capture(F f)
{
  char *buf = NULL;
  size_t len = 0;
  // buf and len are settled only once the stream is closed, so fclose comes first and buf is
  // released with free.
  FILE *fp = open_memstream(&buf, &len);
  f(fp);
  fclose(fp);
  std::string res(buf, len);
  free(buf);
  return res;
}

std::string Written(YatElt elt)
{
  return Capture([elt](FILE *fp) {
    // The second argument is the starting indent in spaces and the third the indent added for each
    // level of nesting.
    YatFile kf = YatMakeFile(fp, 0, 2);
    YatWrite(elt, kf);
    YatFileFree(kf);
  });
}

/*****************************************************************************/
/*                                                                           */
/*  The tree                                                                 */
/*                                                                           */
/*****************************************************************************/

TEST(YatRead, TreeShapeAndPositions)
{
  YatElt a = Read("<?xml version=\"1.0\"?>\n<!-- c -->\n<A x=\"1\" y=\"2\">\n"
                  "   <B>b</B><C/>\n</A>");
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(YatLabel(a), "A");
  EXPECT_EQ(YatLineNum(a), 3);
  EXPECT_EQ(YatColNum(a), 1);
  EXPECT_EQ(YatAttributeCount(a), 2);
  EXPECT_STREQ(YatAttributeName(a, 0), "x");
  // Index -1 counts from the end: the last attribute, y.
  EXPECT_STREQ(YatAttributeValue(a, -1), "2");
  // An element with only children has no text, not an empty one.
  EXPECT_EQ(YatText(a), nullptr);
  ASSERT_EQ(YatChildCount(a), 2);
  YatElt b = YatChild(a, 0), c = YatChild(a, -1);
  EXPECT_EQ(YatLineNum(b), 4);
  EXPECT_EQ(YatColNum(b), 3 + 1); // parser column 3, from 0
  // C starts after three blanks and the 8 characters of <B>b</B>, at parser column 11, reported as
  // 12.
  EXPECT_EQ(YatColNum(c), 11 + 1);
  EXPECT_EQ(YatParent(b), a);
  EXPECT_STREQ(YatText(b), "b");

  YatElt found;
  EXPECT_TRUE(YatContainsChild(a, "C", &found));
  EXPECT_EQ(found, c);
  EXPECT_FALSE(YatContainsChild(a, "D", &found));
  EXPECT_EQ(found, nullptr);

  YatElt root = YatParent(a); // the pseudo-root
  EXPECT_STREQ(YatLabel(root), "Root");
  EXPECT_EQ(YatLineNum(root), 0);
  EXPECT_EQ(YatColNum(root), 0);
  YatFree(a, true, true);
}

TEST(YatRead, LabelsAndNamesAreInterned)
{
  YatElt a = Read("<A><B Id=\"1\"/><B Id=\"2\"/><A Id=\"3\"/></A>");
  ASSERT_NE(a, nullptr);
  // EXPECT_EQ on two const char * compares pointers, so equal labels share a single string.
  EXPECT_EQ(YatLabel(YatChild(a, 0)), YatLabel(YatChild(a, 1)));
  EXPECT_EQ(YatLabel(YatChild(a, 2)), YatLabel(a));
  // Attribute names are shared the same way, even across elements with different labels.
  EXPECT_EQ(YatAttributeName(YatChild(a, 0), 0),
    YatAttributeName(YatChild(a, 2), 0));
  EXPECT_NE(YatAttributeValue(YatChild(a, 0), 0),
    YatAttributeValue(YatChild(a, 1), 0));
  YatFree(a, true, true);
}

TEST(YatRead, TextRules)
{
  // Each row is an input, the text expected (NULL for none) and the child count; trailing blanks
  // go, leading ones stay, and text that is all blanks, even when written as a character
  // reference, counts as none.
  struct {
    const char *xml;
    const char *text;
    int children;
  } cases[] = {
    {"<A>  x  </A>", "  x", 0},     // leading blanks stay
    {"<A>\n  \t\r\n</A>", NULL, 0}, // blank: no text at all
    {"<A></A>", NULL, 0}, {"<A>a &amp; b</A>", "a & b", 0}, // pieces joined
    {"<A>one\ntwo\n</A>", "one\ntwo", 0},                   // line breaks kept
    {"<A>one\n\n  two  \n</A>", "one\n\n  two", 0},
    {"<A>x<![CDATA[ <y> ]]> </A>", "x <y>", 0},
    {"<A>  a  <B/></A>", "  a", 1},         // text, then a child
    {"<A>\n  <B/>\n  <C/>\n</A>", NULL, 2}, // indentation only
    {"<A>&#32; </A>", NULL, 0},             // a blank reference too
  };
  for( auto &c : cases )
  {
    YatElt a = Read(c.xml);
    ASSERT_NE(a, nullptr);
    if( c.text == NULL )
      EXPECT_EQ(YatText(a), nullptr) << c.xml;
    else
      EXPECT_STREQ(YatText(a), c.text) << c.xml;
    EXPECT_EQ(YatChildCount(a), c.children) << c.xml;
    YatFree(a, true, true);
  }
}

TEST(YatRead, MalformedInput)
{
  struct {
    const char *xml;
    const char *message;
    int line, col;
  } cases[] = {
    {"", "no element found", 1, 0},
    {"<A>", "no element found", 1, 3},
    {"<A></B>", "mismatched tag", 1, 5},
    {"<A/><B/>", "junk after document element", 1, 4},
    {"<A>\n  <B/> x\n</A>", "element <A> contains both children and text", 1,
      1},
    {"<A>\n  <B z=\"\"/>\n</A>", "in <B>, attribute z has an empty value", 2,
      3},
  };
  for( auto &c : cases )
  {
    // elt starts non-NULL so the check below shows that a failed read writes NULL into it.
    YatElt elt = (YatElt) 1;
    YatErrorRecord ke = NULL;
    EXPECT_FALSE(YatReadString(c.xml, &elt, &ke)) << c.xml;
    EXPECT_EQ(elt, nullptr);
    ASSERT_NE(ke, nullptr);
    EXPECT_STREQ(YatErrorString(ke), c.message) << c.xml;
    EXPECT_EQ(YatErrorLineNum(ke), c.line) << c.xml;
    EXPECT_EQ(YatErrorColNum(ke), c.col) << c.xml;
    YatErrorFree(ke);
  }
}

TEST(YatTree, ExtractingTakesOwnership)
{
  YatElt a = Read("<A Id=\"i\"><B>text</B><C/></A>");
  ASSERT_NE(a, nullptr);
  // The name is the shared string and is not freed below, while extracted values and texts are
  // heap strings the caller frees.
  const char *name = YatExtractAttributeName(a, 0);
  char *value = YatExtractAttributeValue(a, 0);
  EXPECT_STREQ(name, "Id");
  EXPECT_STREQ(value, "i");
  // Extraction leaves NULL in the element where the value was.
  EXPECT_EQ(YatAttributeValue(a, 0), nullptr);
  char *text = YatExtractText(YatChild(a, 0));
  EXPECT_STREQ(text, "text");
  EXPECT_EQ(YatText(YatChild(a, 0)), nullptr);
  char *none = YatExtractText(YatChild(a, 1)); // no text: an empty one
  EXPECT_STREQ(none, "");
  const char *label = YatExtractLabel(YatChild(a, 1));
  EXPECT_STREQ(label, "C");
  // The label is taken too, leaving the element with a NULL label.
  EXPECT_EQ(YatLabel(YatChild(a, 1)), nullptr);
  free(value);
  free(text);
  free(none);
  YatFree(a, true, true); // the NULLs left behind are fine
}

TEST(YatTree, BuildingByHand)
{
  // A hand-made element takes a line, a column and a label, and has no parent until it is added as
  // a child.
  YatElt a = YatMakeElt(1, 1, "A");
  YatElt b = YatMakeElt(2, 3, "B");
  YatElt c = YatMakeElt(3, 3, "C");
  EXPECT_EQ(YatParent(a), nullptr);
  YatAddChild(a, b);
  YatAddChild(a, c);
  YatAddAttribute(a, "Id", "x");
  // Trailing blanks and line breaks are cut; leading ones stay.
  YatAddText(b, "  hello \n");
  EXPECT_STREQ(YatText(b), "  hello");
  YatAddText(c, " \n ");
  // All-blank text leaves the element with none.
  EXPECT_EQ(YatText(c), nullptr);
  // pieces join as the reader joins them: blanks between pieces, and a
  // blank-only piece between words, survive; trailing ones do not
  YatAddText(c, "one ");
  // The blank-only first piece stays now that a word follows it, and the blank ending "one " is
  // dropped.
  EXPECT_STREQ(YatText(c), " \n one");
  YatAddText(c, "\n");
  YatAddText(c, "two  ");
  // The blank cut from "one " comes back, ahead of the "\n" piece, once "two" follows.
  EXPECT_STREQ(YatText(c), " \n one \ntwo");
  EXPECT_EQ(YatParent(b), a);
  // Deleting a child only detaches it: it leaves the count and has no parent, but stays allocated
  // until freed.
  YatDeleteChild(a, b);
  EXPECT_EQ(YatParent(b), nullptr);
  EXPECT_EQ(YatChildCount(a), 1);
  EXPECT_EQ(YatChild(a, 0), c);
  YatFree(b, false, true);
  YatFree(a, false, true);
}

TEST(YatTreeDeathTest, Misuse)
{
  YatElt a = YatMakeElt(1, 1, "A");
  YatElt b = YatMakeElt(1, 1, "B");
  // Each misuse is a failed check naming the function: child 0 of an element with none, the last
  // attribute of an element with none, deleting an element that is not a child, and an empty
  // attribute value.
  EXPECT_DEATH(YatChild(a, 0), "ZOR error: YatChild");
  EXPECT_DEATH(YatAttributeName(a, -1), "ZOR error: YatAttributeName");
  EXPECT_DEATH(YatDeleteChild(a, b), "ZOR error: YatDeleteChild");
  EXPECT_DEATH(YatAddAttribute(a, "x", ""), "ZOR error: YatAddAttribute");
  YatFree(a, false, false);
  YatFree(b, false, false);
}

TEST(YatError, RecordsAndTheirLimit)
{
  YatErrorRecord ke = NULL;
  // Records the error in *ke and returns false.
  EXPECT_FALSE(YatError(&ke, 3, 4, "bad %s %d", "thing", 5));
  ASSERT_NE(ke, nullptr);
  EXPECT_EQ(YatErrorLineNum(ke), 3);
  EXPECT_EQ(YatErrorColNum(ke), 4);
  EXPECT_STREQ(YatErrorString(ke), "bad thing 5");
  YatErrorFree(ke);
  // The message is cut to 199 characters however long the formatted text is.
  ke = YatErrorMake(1, 2, "%s", std::string(300, 'x').c_str());
  EXPECT_EQ(std::string(YatErrorString(ke)), std::string(199, 'x'));
  YatErrorFree(ke);
}

/*****************************************************************************/
/*                                                                           */
/*  Reading files                                                            */
/*                                                                           */
/*****************************************************************************/

struct FileRead {
  bool ok;
  YatElt elt;
  // Set from the error record only when the read fails; line and col stay -1 otherwise.
  std::string error;
  int line, col;
  // The bytes read past the end tag, filled only when an end label was given.
  std::string leftover;
  // Every byte the reader echoed, which is every byte it took from the input.
  std::string echo;
};

// A stream with no file descriptor, as a pipe or a device is to the reader:
// the given bytes, then, when endless, blanks without end.
struct StreamCookie {
  std::string bytes;
  // How many of the bytes have been handed out so far.
  size_t pos;
  // When set, the stream never reports end of file.
  bool endless;
};

// The read function behind fopencookie: it returns the number of bytes placed in buf, 0 meaning
// end of file, which an endless stream never returns since it pads every short read with blanks.
ssize_t StreamRead(void *cookie, char *buf, size_t size)
{
  StreamCookie *c = (StreamCookie *) cookie;
  size_t n = 0;
  if( c->pos < c->bytes.size() )
  {
    n = std::min(size, c->bytes.size() - c->pos);
    memcpy(buf, c->bytes.data() + c->pos, n);
    c->pos += n;
  }
  if( c->endless && n < size )
  {
    memset(buf + n, ' ', size - n);
    n = size;
  }
  return (ssize_t) n;
}

int StreamClose(void *cookie)
{
  // fclose calls this, so the cookie lives exactly as long as the stream.
  delete(StreamCookie *) cookie;
  return 0;
}

FILE *StreamOf(const std::string &bytes, bool endless = false)
{
  // Only reading and closing are supplied: the stream cannot seek and has no file descriptor.
  cookie_io_functions_t io = {StreamRead, NULL, NULL, StreamClose};
  return fopencookie(new StreamCookie{bytes, 0, endless}, "r", io);
}

// Reads fp (which it closes) as ReadFileBytes does.
FileRead ReadFrom(FILE *fp, const char *end_label, YatReadCallback cb = NULL,
  void *impl = NULL, int max_depth = -1)
{
  FileRead r;
  char *buf = NULL;
  size_t len = 0;
  // Collects everything the reader echoes while it reads.
  FILE *echo = open_memstream(&buf, &len);
  YatErrorRecord ke = NULL;
  char *leftover = NULL;
  // Starts at -1 so the check below shows that the reader set it.
  int leftover_len = -1;
  r.ok = YatReadFileIncremental(fp, &r.elt, &ke, end_label, &leftover,
    &leftover_len, echo, cb, impl, max_depth);
  fclose(fp);
  fclose(echo);
  r.echo = std::string(buf, len);
  free(buf);
  r.line = r.col = -1;
  if( !r.ok )
  {
    // A failed read must leave elt NULL.
    EXPECT_EQ(r.elt, nullptr);
    r.error = YatErrorString(ke);
    r.line = YatErrorLineNum(ke);
    r.col = YatErrorColNum(ke);
    YatErrorFree(ke);
  }
  else if( end_label != NULL )
  {
    EXPECT_NE(leftover, nullptr);
    EXPECT_GE(leftover_len, 0);
    // Exactly leftover_len bytes are copied before the buffer is freed.
    r.leftover = std::string(leftover, leftover_len);
    free(leftover);
  }
  return r;
}

FileRead ReadFileBytes(const std::string &bytes, const char *end_label,
  YatReadCallback cb = NULL, void *impl = NULL, int max_depth = -1)
{
  return ReadFrom(FileOf(bytes), end_label, cb, impl, max_depth);
}

// A document of at least `size` bytes, padded with a comment.
std::string Doc(size_t size)
{
  std::string head = "<A><B>x</B><!--", tail = "--></A>";
  // head is 15 bytes and tail 7, so Doc(1024) is padded with 1002 p's to exactly 1024 bytes; a
  // size of 22 or less gets no padding.
  size_t pad =
    size > head.size() + tail.size() ? size - head.size() - tail.size() : 0;
  return head + std::string(pad, 'p') + tail;
}

TEST(YatReadFile, WithoutEndLabel)
{
  struct {
    std::string bytes;
    const char *error;
  } cases[] = {
    {"", "no element found"},
    {Doc(1024), NULL}, // then an empty final block
    {Doc(1023), NULL},
    {Doc(1025), NULL},
    {Doc(3000), NULL},
    {Doc(65536), NULL},
    {Doc(200000), NULL},
    {Doc(2048) + "<C/>", "junk after document element"},
    {Doc(70000) + "\n  <C/>", "junk after document element"},
    {"<A>" + std::string(2000, ' '), "no element found"},
  };
  // a regular file is read whole, a stream (a pipe, a device) in blocks
  for( bool stream : {false, true} )
    for( auto &c : cases )
    {
      ASSERT_TRUE(
        c.error != NULL || c.bytes.size() == 0 || c.bytes.size() >= 1023);
      FileRead r = stream ? ReadFrom(StreamOf(c.bytes), NULL) :
                            ReadFileBytes(c.bytes, NULL);
      // Every byte read is echoed, whether the read succeeds or fails.
      EXPECT_EQ(r.echo, c.bytes) << "stream " << stream;
      if( c.error == NULL )
      {
        ASSERT_TRUE(r.ok) << c.bytes.size() << " bytes, stream " << stream
                          << ": " << r.error;
        EXPECT_STREQ(YatLabel(r.elt), "A");
        EXPECT_STREQ(YatText(YatChild(r.elt, 0)), "x");
        YatFree(r.elt, true, true);
      }
      else
      {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error)
          << c.bytes.size() << " bytes, stream " << stream;
      }
    }
}

// Input past the limit is refused with a message naming it: an endless
// stream once the limit is passed (whole or up to an end label, which
// never comes), a regular file by its size before anything is read.
TEST(YatReadFile, InputPastTheLimitIsRefused)
{
  const std::string limit_message =
    "input is larger than 1073741824 bytes (1 GiB), the most that is read";
  // The number in the message is this limit, 2 to the 30th.
  ASSERT_EQ(YAT_MAX_INPUT, (size_t) 1 << 30);
  for( const char *end_label : {(const char *) NULL, "</A>"} )
  {
    // After the start of the document only blanks follow, without end, so neither the end of input
    // nor the end tag arrives and only the limit stops the read.
    FILE *fp = StreamOf("<A><B>x</B>", true);
    YatElt elt = NULL;
    YatErrorRecord ke = NULL;
    char *leftover = NULL;
    int leftover_len = 0;
    ASSERT_FALSE(YatReadFileIncremental(fp, &elt, &ke, end_label, &leftover,
      &leftover_len, NULL, NULL, NULL, -1));
    EXPECT_EQ(YatErrorString(ke), limit_message)
      << (end_label != NULL ? end_label : "no end label");
    EXPECT_EQ(elt, nullptr);
    // A refused read hands back no leftover.
    EXPECT_EQ(leftover, nullptr);
    YatErrorFree(ke);
    fclose(fp);
  }

  // a sparse file one byte past the limit costs no disk; an input of
  // exactly the limit is not refused for its size (it reads, and fails
  // only on the zero bytes after the document)
  for( size_t size : {YAT_MAX_INPUT + 1, YAT_MAX_INPUT} )
  {
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    const char doc[] = "<A/>";
    fwrite(doc, 1, 4, fp);
    fflush(fp);
    // Extending the file with ftruncate adds zero bytes without writing them, so the reader sees
    // "<A/>" followed by zeros.
    ASSERT_EQ(ftruncate(fileno(fp), (off_t) size), 0);
    rewind(fp);
    YatElt elt = NULL;
    YatErrorRecord ke = NULL;
    ASSERT_FALSE(YatReadFile(fp, &elt, &ke, NULL, NULL, NULL, NULL));
    // Only the file one byte over the limit is refused for its size; the other passes that check
    // and fails on the first zero byte after the document.
    if( size > YAT_MAX_INPUT )
      EXPECT_EQ(YatErrorString(ke), limit_message);
    else
      EXPECT_STREQ(YatErrorString(ke), "not well-formed (invalid token)");
    YatErrorFree(ke);
    fclose(fp);
  }
}

// The bytes a read that stops at an end label has taken when the end tag
// finishes at offset end: blocks of 64 KB, doubling up to 16 MB.
size_t BytesReadUpTo(size_t end, size_t size)
{
  // For example an end at offset 100000 needs the 64 KB block and then the 128 KB one, 196608
  // bytes in all, capped by the input's size.
  size_t read = 0, block = 64 * 1024;
  while( read < end )
  {
    read += block;
    if( block < 16 * 1024 * 1024 )
      block *= 2;
  }
  return std::min(read, size);
}

TEST(YatReadFile, EndLabelStopsAtTheDocumentEnd)
{
  // end: the offset just past the document element's end tag. Reading
  // stops in the block holding it; the rest of that block is the leftover
  // and everything read is echoed.
  std::string d1 = Doc(65532), d2 = Doc(65536), d3 = Doc(100000);
  // The "</A>" inside the comment does not end the read: the end is found by parsing, not by
  // searching the bytes.
  std::string comment = "<A><!-- </A> --><B/></A>";
  struct {
    std::string bytes;
    size_t end;
  } cases[] = {
    {"<A/>rest", 4},
    {"<A></A >\n<junk that is not parsed", 8},
    {comment + "tail", comment.size()},
    {d1 + "0123456789", d1.size()},  // end tag straddles two blocks
    {d2 + "more & more", d2.size()}, // the next block is never read
    {d3 + std::string(200000, 'z'), d3.size()},
  };
  for( auto &c : cases )
  {
    FileRead r = ReadFileBytes(c.bytes, "</A>");
    ASSERT_TRUE(r.ok) << c.bytes.substr(0, 40) << ": " << r.error;
    EXPECT_STREQ(YatLabel(r.elt), "A");
    // For d2 the end is at 65536, exactly one block, so nothing is left over and the next block is
    // not read.
    size_t read = BytesReadUpTo(c.end, c.bytes.size());
    EXPECT_EQ(r.echo, c.bytes.substr(0, read));
    // The leftover is the rest of the last block read: for d3 with its 200000 z's, bytes 100000 up
    // to 196608.
    EXPECT_EQ(r.leftover, c.bytes.substr(c.end, read - c.end));
    YatFree(r.elt, true, true);
  }
}

TEST(YatReadFile, EndLabelFailures)
{
  struct {
    std::string bytes;
    const char *error;
  } cases[] = {
    {"", "end_label \"</A>\" missing"},
    {"<A><B/>", "end_label \"</A>\" missing"},
    {Doc(2000).substr(0, 1500), "end_label \"</A>\" missing"},
    {Doc(200000).substr(0, 150000), "end_label \"</A>\" missing"},
    {"<A></B>", "mismatched tag"},
    {"<A><B/> text </A>", "element <A> contains both children and text"},
  };
  for( auto &c : cases )
  {
    FileRead r = ReadFileBytes(c.bytes, "</A>");
    EXPECT_FALSE(r.ok) << c.bytes.substr(0, 40);
    EXPECT_EQ(r.error, c.error) << c.bytes.substr(0, 40);
  }
}

// One token of 20 MB, a comment or a text handed over in many pieces, is
// read in time linear in its length, whole or up to an end label. The
// bound is far above what a busy machine needs for a linear read (well
// under a second idle); a reader that scans the token again per block, or
// copies the text again per piece, takes minutes.
TEST(YatReadFile, LongTokenIsReadInLinearTime)
{
  const size_t mb20 = 20 * 1024 * 1024;
  std::string lines;
  lines.reserve(mb20 + 16);
  while( lines.size() < mb20 )
    lines += "a line of text\n";
  const struct {
    const char *name;
    std::string bytes;
    const char *end_label;
  } cases[] = {
    {"comment", "<A><!--" + std::string(mb20, 'c') + "--><B>x</B></A>", NULL},
    {"comment, end label",
      "<A><!--" + std::string(mb20, 'c') + "--><B>x</B></A>", "</A>"},
    {"text", "<A><B>x</B><C>" + lines + "</C></A>", NULL},
  };
  for( const auto &c : cases )
  {
    auto t0 = std::chrono::steady_clock::now();
    FileRead r = ReadFileBytes(c.bytes, c.end_label);
    double secs =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
        .count();
    ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
    EXPECT_STREQ(YatText(YatChild(r.elt, 0)), "x") << c.name;
    if( YatChildCount(r.elt) > 1 )
    {
      const char *text = YatText(YatChild(r.elt, 1));
      ASSERT_NE(text, nullptr);
      // The text keeps every line but loses its final line break, as trailing blanks are cut.
      EXPECT_EQ(strlen(text), lines.size() - 1) << c.name;
    }
    YatFree(r.elt, true, true);
    EXPECT_LT(secs, 120.0) << c.name;
  }
}

TEST(YatReadFileDeathTest, EndLabelPreconditions)
{
  FILE *fp = FileOf("<A/>");
  YatElt elt;
  YatErrorRecord ke;
  char *leftover;
  int len;
  // An empty end label, or an end label with nowhere to return the leftover, is a failed check.
  EXPECT_DEATH(YatReadFile(fp, &elt, &ke, "", &leftover, &len, NULL),
    "ZOR error: YatReadFileIncremental");
  EXPECT_DEATH(YatReadFile(fp, &elt, &ke, "</A>", NULL, NULL, NULL),
    "ZOR error: YatReadFileIncremental");
  fclose(fp);
}

// The callbacks' record of what they saw.
struct Seen {
  std::vector<std::string> ends; // label:depth in callback order
  std::string fail_at;           // label at which to fail
  bool free_it = false;          // detach and free each element seen
};

// Called for each element at its end tag: it records label and depth, may refuse the element with
// an error made at the element's position, and with free_it frees each element at depth 2.
void Record(YatElt elt, YatReadInfo ri)
{
  Seen *s = (Seen *) YatReadImpl(ri);
  // The max_depth given to the read is passed through to every callback.
  EXPECT_EQ(YatReadMaxDepth(ri), 2);
  s->ends.push_back(
    std::string(YatLabel(elt)) + ":" + std::to_string(YatReadCurrDepth(ri)));
  if( s->fail_at == YatLabel(elt) )
  {
    // The record becomes the read's error, which stops the read and is freed by ReadFrom; the
    // callback touches elt no further.
    YatReadFail(ri,
      YatErrorMake(YatLineNum(elt), YatColNum(elt), "callback refused <%s>",
        YatLabel(elt)));
    return;
  }
  if( s->free_it && YatReadCurrDepth(ri) == 2 )
  {
    // Detaching first keeps the parent from pointing at the freed element.
    YatDeleteChild(YatParent(elt), elt);
    YatFree(elt, true, true);
  }
}

const char *kNested =
  "<R>\n <G>\n  <S><X>1</X></S>\n  <S/>\n </G>\n <G><S/></G>\n <H/>\n</R>";

TEST(YatReadIncremental, CallbacksComeInEndTagOrder)
{
  Seen seen;
  FileRead r = ReadFileBytes(kNested, NULL, &Record, &seen, 2);
  ASSERT_TRUE(r.ok) << r.error;
  // X, deeper than the max depth of 2, gets no callback, and a parent's callback comes after those
  // of its children.
  EXPECT_EQ(seen.ends,
    (std::vector<std::string>{"S:2", "S:2", "G:1", "S:2", "G:1", "H:1",
      "R:0"}));
  EXPECT_EQ(YatChildCount(YatChild(r.elt, 0)), 2);
  YatFree(r.elt, true, true);

  // a callback may detach and free what it is given
  Seen pruning;
  pruning.free_it = true;
  r = ReadFileBytes(kNested, "</R>", &Record, &pruning, 2);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(pruning.ends, seen.ends);
  // The pruned read still gives R its three children, G, G and H, but the first G has lost both of
  // its S children.
  EXPECT_EQ(YatChildCount(r.elt), 3);
  EXPECT_EQ(YatChildCount(YatChild(r.elt, 0)), 0);
  YatFree(r.elt, true, true);
}

TEST(YatReadIncremental, FailureStopsTheReadWithTheCallbacksError)
{
  struct {
    const char *fail_at;
    const char *end_label;
    int callbacks;
  } cases[] = {
    {"X", NULL, 0}, // X is deeper than max_depth
    {"S", NULL, 1}, {"G", "</R>", 3}, {"R", "</R>", 7}, // at the very end
  };
  for( auto &c : cases )
  {
    Seen seen;
    seen.fail_at = c.fail_at;
    FileRead r = ReadFileBytes(kNested, c.end_label, &Record, &seen, 2);
    if( c.callbacks == 0 )
    {
      EXPECT_TRUE(r.ok);
      YatFree(r.elt, true, true);
      continue;
    }
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, std::string("callback refused <") + c.fail_at + ">");
    EXPECT_EQ((int) seen.ends.size(), c.callbacks) << c.fail_at;
    if( std::string(c.fail_at) == "S" )
    {
      EXPECT_EQ(r.line, 3);
      EXPECT_EQ(r.col, 3);
    }
  }
}

// Each element's bytes as the reader has them when it ends.
void RecordSource(YatElt elt, YatReadInfo ri)
{
  auto *seen = (std::vector<std::string> *) YatReadImpl(ri);
  size_t len = 0;
  // Exactly len bytes are taken; NULL means the element's bytes are not available.
  const char *text = YatSourceText(elt, &len);
  seen->push_back(std::string(YatLabel(elt)) + "=" +
    (text != NULL ? std::string(text, len) : "(none)"));
}

/* In a callback an element's bytes are those of the input, from its start
   tag to its end tag, untouched: entities, comments, line ends and all.
   A read in blocks has them while they lie in the block being parsed;
   after a read only the input noted for the tree gives them. */
TEST(YatReadIncremental, SourceTextOfEachElement)
{
  const std::string doc = "<?xml version=\"1.0\"?>\n<R a='1'>\r\n"
                          "\t<S>x &amp; <![CDATA[<y>]]></S><!-- c -->\n"
                          "\t<T b=\"&#65;\" />\n</R>\n";
  const std::vector<std::string> expected = {"S=<S>x &amp; <![CDATA[<y>]]></S>",
    "T=<T b=\"&#65;\" />",
    "R=<R a='1'>\r\n\t<S>x &amp; <![CDATA[<y>]]></S><!-- c -->\n"
    "\t<T b=\"&#65;\" />\n</R>"};
  for( const char *end_label : {(const char *) NULL, "</R>"} )
  {
    std::vector<std::string> seen;
    // A max depth of 1 gives callbacks for S and T and, last, R.
    FileRead r = ReadFileBytes(doc, end_label, &RecordSource, &seen, 1);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(seen, expected) << (end_label != NULL);
    size_t len = 0;
    // After the read the tree holds no input, so the root has no source text until it is given
    // some.
    EXPECT_EQ(YatSourceText(r.elt, &len), nullptr);
    // Once the whole input is given, T's bytes are found within it.
    YatSetSourceText(r.elt, doc.c_str(), doc.size());
    const char *text = YatSourceText(YatChild(r.elt, 1), &len);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, len), "<T b=\"&#65;\" />");
    YatFree(r.elt, true, true);
  }

  // an element that began in an earlier block has none
  std::string pad(100 * 1024, 'p');
  // The 100 KB comment puts S's end tag in the second 64 KB block while its start and R's lie in
  // the first; T lies wholly in the second.
  const std::string big = "<R><S><!--" + pad + "--></S><T/></R>";
  std::vector<std::string> seen;
  FileRead r = ReadFileBytes(big, "</R>", &RecordSource, &seen, 1);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(seen, (std::vector<std::string>{"S=(none)", "T=<T/>", "R=(none)"}));
  YatFree(r.elt, true, true);

  // nor does an element made by hand
  YatElt made = YatMakeElt(1, 1, "M");
  size_t len = 0;
  EXPECT_EQ(YatSourceText(made, &len), nullptr);
  YatFree(made, false, false);
}

/* Every benchmark archive reads, stopping at the archive's end tag with
   little left over. */
class YatArchiveTest : public zor_test::XhsttArchiveTest {};

TEST_P(YatArchiveTest, ReadsUpToTheArchiveEnd)
{
  // Skips when this archive is not present.
  ZOR_SKIP_WITHOUT_XHSTT_ARCHIVE(GetParam());
  std::string f = Path();
  FILE *fp = fopen(f.c_str(), "r");
  ASSERT_NE(fp, nullptr) << f;
  YatElt elt;
  YatErrorRecord ke;
  char *leftover;
  int len;
  bool ok = YatReadFile(fp, &elt, &ke, "</HighSchoolTimetableArchive>",
    &leftover, &len, NULL);
  fclose(fp);
  ASSERT_TRUE(ok) << f << ":" << YatErrorLineNum(ke) << ":"
                  << YatErrorColNum(ke) << ": " << YatErrorString(ke);
  EXPECT_STREQ(YatLabel(elt), "HighSchoolTimetableArchive") << f;
  // Little is read past the archive's end tag.
  EXPECT_LE(len, 1024);
  free(leftover);
  YatFree(elt, true, true);
}

INSTANTIATE_TEST_SUITE_P(Xhstt, YatArchiveTest,
  ::testing::ValuesIn(zor_test::XhsttArchiveParams()),
  zor_test::XhsttParamName);

/*****************************************************************************/
/*                                                                           */
/*  Checking                                                                 */
/*                                                                           */
/*****************************************************************************/

TEST(YatCheck, Patterns)
{
  // Each row is a document, a pattern and the expected error with its position, NULL when the
  // check passes. As the rows show, attributes come before the colon and children after it, in
  // order; a plain name is required, + allows at most one, * any number, $ a child holding text or
  // nothing, # an integer text and % a decimal one.
  struct {
    const char *xml, *pattern, *error;
    int line, col;
  } cases[] = {
    {"<E Id=\"1\"><Name>n</Name></E>", "Id : $Name", NULL, 0, 0},
    {"<E Id=\"1\" Color=\"c\"><Name>n</Name></E>", "Id : $Name",
      "in <E>, unexpected (out of order?) attribute Color", 1, 1},
    {"<E><Name/></E>", "Id : $Name",
      "in <E>, attribute Id missing or out of order", 1, 1},
    {"<E Color=\"c\" Id=\"1\"/>", "Id +Color",
      "in <E>, attribute Id missing or out of order", 1, 1},
    {"<E Id=\"1\" Color=\"c\"/>", "Id +Color", NULL, 0, 0},
    {"<E Id=\"1\"/>", "Id +Color", NULL, 0, 0},
    {"<E Id=\"1\"><Name/></E>", "Id : $Name", NULL, 0, 0}, // $: no text ok
    {"<E>\n <Name><X/></Name></E>", ": $Name",
      "child <Name> of <E> has unexpected (out of order?) children", 2, 2},
    {"<E>\n<D> -3</D></E>", ": #D",
      "child <D> of <E> does not have integer value", 2, 1},
    {"<E><D>\n  42 \n</D></E>", ": #D", NULL, 0, 0},
    {"<E><D>2147483647</D></E>", ": #D", NULL, 0, 0},
    {"<E><D>2147483648</D></E>", ": #D",
      "child <D> of <E> does not have integer value", 1, 4},
    {"<E><D/></E>", ": #D", "child <D> of <E> does not have integer value", 1,
      4},
    {"<E><D>1.5</D></E>", ": %D", NULL, 0, 0},
    {"<E><D>1e5</D></E>", ": %D", "child <D> of <E> does not have float value",
      1, 4},
    {"<E><W/><D/><W/></E>", ": *W *D *T",
      "unexpected (out of order?) child <W> in <E>", 1, 12},
    {"<E><W/><W/><D/><T/><T/></E>", ": *W *D *T", NULL, 0, 0},
    {"<E></E>", ": *W *D *T", NULL, 0, 0},
    {"<E><C/><C/></E>", ": +C", "unexpected (out of order?) child <C> in <E>",
      1, 8},
    {"<E><D/></E>", ": +C D", NULL, 0, 0},
    {"<E><C/></E>", ": C D", "in <E>, child <D> missing or out of order", 1, 1},
    {"<E Id=\"1\">\n  <C/></E>", "Id",
      "unexpected (out of order?) child <C> in <E>", 2, 3},
    {"<E>t<C/></E>", ": C", "element <E> contains both children and text", 1,
      1},
    {"<E>t<C/></E>", ": $C D", "in <E>, child <D> missing or out of order", 1,
      1},
  };
  for( auto &c : cases )
  {
    YatElt e = Read(c.xml);
    ASSERT_NE(e, nullptr);
    YatErrorRecord ke = NULL;
    // An error about a child gives that child's position: the second W in <E><W/><D/><W/></E>
    // starts at parser column 11, reported as 12; errors about the element itself give its own.
    bool ok = YatCheck(e, c.pattern, &ke);
    if( c.error == NULL )
      EXPECT_TRUE(ok) << c.xml << " ~ " << c.pattern << ": "
                      << (ke != NULL ? YatErrorString(ke) : "");
    else
    {
      EXPECT_FALSE(ok) << c.xml << " ~ " << c.pattern;
      if( !ok )
      {
        // With ": $C D" the missing D is reported before the text beside the children, so the
        // children are matched first.
        EXPECT_STREQ(YatErrorString(ke), c.error) << c.xml;
        EXPECT_EQ(YatErrorLineNum(ke), c.line) << c.xml;
        EXPECT_EQ(YatErrorColNum(ke), c.col) << c.xml;
      }
    }
    if( ke != NULL )
      YatErrorFree(ke);
    YatFree(e, true, true);
  }
}

// Blanks around the number are allowed, signs and exponents are not, and an integer must fit in an
// int (2147483647 passes, 2147483648 fails) while a decimal has no such bound.
TEST(YatCheck, NumberTexts)
{
  struct {
    const char *s;
    bool integer, decimal;
  } cases[] = {
    {"3", true, true},
    {" \t\n3\r\n ", true, true},
    {"007", true, true},
    {"3.", false, true},
    {".5", false, true},
    {"3.25", false, true},
    {".", false, false},
    {"", false, false},
    {"  ", false, false},
    {"-3", false, false},
    {"+3", false, false},
    {"1e5", false, false},
    {"3 4", false, false},
    {"2147483647", true, true},
    {"2147483648", false, true},
    {"99999999999999999999", false, true},
  };
  for( auto &c : cases )
  {
    EXPECT_EQ(YatStringContainsOneIntegerOnly(c.s), c.integer)
      << "'" << c.s << "'";
    EXPECT_EQ(YatStringContainsOneFloatOnly(c.s), c.decimal)
      << "'" << c.s << "'";
  }
  // A NULL text holds no number of either kind.
  EXPECT_FALSE(YatStringContainsOneIntegerOnly(NULL));
  EXPECT_FALSE(YatStringContainsOneFloatOnly(NULL));
}

TEST(YatCheckDeathTest, SecondColonInPattern)
{
  YatElt e = YatMakeElt(1, 1, "E");
  YatErrorRecord ke;
  // A pattern with two colons is a failed check.
  EXPECT_DEATH(YatCheck(e, ": +A : +B", &ke), "ZOR error: YatCheck");
  YatFree(e, false, false);
}

/*****************************************************************************/
/*                                                                           */
/*  Writing                                                                  */
/*                                                                           */
/*****************************************************************************/

TEST(YatWriter, IndentationAndShortcuts)
{
  std::string out = Capture([](FILE *fp) {
    YatFile kf = YatMakeFile(fp, 0, 2);
    YatBegin(kf, "A");
    YatBegin(kf, "B");
    // An element ended with nothing in it is written as <B/>.
    YatEnd(kf, "B");
    YatBegin(kf, "C");
    // Attributes go into the start tag of the element opened last, which is still open.
    YatAttribute(kf, "Id", "c");
    YatEltAttribute(kf, "D", "Ref", "r");
    // Plain text is escaped; the formatted text of the next call is written as formatted,
    // unescaped.
    YatEltPlainText(kf, "N", "a<b & 'c' \"d\" > e");
    YatEltFmtText(kf, "W", "%d<%s", 5, "&");
    // An empty plain text still writes a start tag and an end tag rather than <Empty/>.
    YatEltPlainText(kf, "Empty", "");
    YatEltAttributeEltPlainText(kf, "R", "Ref", "x", "Role", "t&");
    YatEltAttributeEltFmtText(kf, "R", "Ref", "y", "Val", "%.1f", 2.5);
    YatBegin(kf, "T");
    YatPlainText(kf, "text");
    // The NoIndent end tag follows the text on the same line.
    YatEndNoIndent(kf, "T");
    YatBegin(kf, "F");
    YatFmtText(kf, "%s", "<raw>");
    YatEndNoIndent(kf, "F");
    YatEnd(kf, "C");
    YatEnd(kf, "A");
    EXPECT_FALSE(YatFileFailed(kf));
    YatFileFree(kf);
  });
  EXPECT_EQ(out,
    "<A>\n"
    "  <B/>\n"
    "  <C Id=\"c\">\n"
    "    <D Ref=\"r\"/>\n"
    "    <N>a&lt;b &amp; &apos;c&apos; &quot;d&quot; &gt; e</N>\n"
    "    <W>5<&</W>\n"
    "    <Empty></Empty>\n"
    "    <R Ref=\"x\"><Role>t&amp;</Role></R>\n"
    "    <R Ref=\"y\"><Val>2.5</Val></R>\n"
    "    <T>text</T>\n"
    "    <F><raw></F>\n"
    "  </C>\n"
    "</A>\n");
}

/* Verbatim text is the next child at the current indent, closing an open
   start tag first, and is written as it is. */
TEST(YatWriter, VerbatimText)
{
  std::string out = Capture([](FILE *fp) {
    YatFile kf = YatMakeFile(fp, 0, 2);
    YatBegin(kf, "A");
    YatAttribute(kf, "Id", "a");
    // Its line ends and tabs are kept; only the indent before it and a line break after it are
    // added.
    YatVerbatim(kf, "<S>\r\n\t<T x='&amp;'/>\r\n</S>");
    YatEltPlainText(kf, "B", "b");
    YatVerbatim(kf, "<U/>");
    YatEnd(kf, "A");
    YatFileFree(kf);
  });
  EXPECT_EQ(out,
    "<A Id=\"a\">\n"
    "  <S>\r\n\t<T x='&amp;'/>\r\n</S>\n"
    "  <B>b</B>\n"
    "  <U/>\n"
    "</A>\n");
}

TEST(YatWriter, AttributeValuesKeepLineBreaksAndTabs)
{
  // A literal line break, tab or carriage return in an attribute reads back as a blank, as XML
  // normalises attribute values, so they are written as character references and the read below
  // returns the value whole.
  std::string value = "a\nb\tc\rd \"q\" <&>";
  std::string out = Capture([&value](FILE *fp) {
    // A single element at a starting indent of 4 spaces.
    YatFile kf = YatMakeFile(fp, 4, 3);
    YatEltAttribute(kf, "A", "v", value.c_str());
    YatFileFree(kf);
  });
  EXPECT_EQ(out,
    "    <A v=\"a&#10;b&#9;c&#13;d &quot;q&quot; &lt;&amp;&gt;\"/>\n");
  YatElt a = Read(out);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(std::string(YatAttributeValue(a, 0)), value);
  YatFree(a, true, true);
}

TEST(YatWriter, TreeRoundTrip)
{
  const char *xml = "<Archive Id=\"x\">\n"
                    "  <Description>First line,\n"
                    "    second line &amp; more.\n"
                    "\n"
                    "  Last.</Description>\n"
                    "  <Empty/>\n"
                    "  <List>\n"
                    "    <Item Ref=\"a\"/>\n"
                    "    <Item Ref=\"b\">  lead</Item>\n"
                    "  </List>\n"
                    "</Archive>\n";
  YatElt a = Read(xml);
  ASSERT_NE(a, nullptr);
  std::string once = Written(a);
  // Writing the tree read from xml gives xml back byte for byte, multi-line text and "  lead"
  // included, and a second round gives the same bytes.
  EXPECT_EQ(once, xml);
  YatElt b = Read(once);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Written(b), once);
  YatFree(a, true, true);
  YatFree(b, true, true);
}

TEST(YatWriter, WriteFailuresAreNoted)
{
  // Every write to /dev/full fails for want of space.
  FILE *fp = fopen("/dev/full", "w");
  if( fp == NULL )
    GTEST_SKIP() << "no /dev/full";
  // Unbuffered, so the failure shows inside YatEltPlainText rather than at fclose.
  setvbuf(fp, NULL, _IONBF, 0);
  YatFile kf = YatMakeFile(fp, 0, 2);
  EXPECT_FALSE(YatFileFailed(kf));
  YatEltPlainText(kf, "A", "text");
  EXPECT_TRUE(YatFileFailed(kf));
  YatFileFree(kf);
  fclose(fp);
}

TEST(YatWriterDeathTest, Misuse)
{
  FILE *fp = tmpfile();
  YatFile kf = YatMakeFile(fp, 0, 2);
  // An attribute with no start tag open, an end with no element open and writing a NULL tree are
  // each failed checks.
  EXPECT_DEATH(YatAttribute(kf, "Id", "x"), "ZOR error: YatAttribute");
  EXPECT_DEATH(YatEnd(kf, "A"), "ZOR error: YatEnd");
  EXPECT_DEATH(YatWrite(NULL, kf), "ZOR error: YatWrite");
  YatFileFree(kf);
  fclose(fp);
}

} // namespace
