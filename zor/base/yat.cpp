/*
 * yat.cpp - XML element trees: the tree itself, error records, the
 * string and file readers (through expat), the pattern checker and the
 * writer (see yat.h).
 */
#include "zor/base/yat.h"

#include <expat.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <vector>

/*****************************************************************************/
/*                                                                           */
/*  Records                                                                  */
/*                                                                           */
/*****************************************************************************/

/* The interned labels and attribute names of one read. A read's
   pseudo-root owns them; they are freed with the pseudo-root, which goes
   once the read has ended and its last child is freed. */
struct yat_pool {
  MArray(char *) strings;
  bool read_done;

  /* while the parser works: the input it is being given, when that is in
     memory, and the stream offset of its first byte (see YatSourceText) */
  const char *input;
  size_t input_len;
  long long input_start;
};

struct yat_elt_rec {
  int line;
  int column;
  char *label;
  YatElt parent;
  MArray(char *) attribute_names;
  MArray(char *) attribute_values;
  MArray(YatElt) children;
  char *text;
  int text_len;    /* strlen(text) while text is non-NULL */
  size_t text_cap; /* bytes allocated for text while reading */
  char *raw;       /* YatAddText's pieces as given, blanks kept */
  int raw_len;
  struct yat_pool *pool; /* non-NULL only for a reader's pseudo-root */
  bool had_child;        /* the reader gave it a child (since freed?) */
  long long byte_start;  /* stream offsets of a read element's start tag */
  long long byte_end;    /* and of the end of its end tag; -1 when unknown */
};

struct yat_error_rec {
  int line;
  int column;
  char message[200];
};

struct yat_read_info_rec {
  YatReadCallback callback;
  void *impl;
  int max_depth;
  int curr_depth;
  YatElt curr; /* innermost open element */
  YatElt root; /* the pseudo-root */
  bool ok;
  MTable(char *) label_table;
  YatErrorRecord error;
  XML_Parser parser;
  bool stop_at_doc_end; /* stop once the document element ends */
  bool doc_ended;
  long long doc_end_byte; /* stream offset just past its end tag */
};

struct yat_file_rec {
  FILE *fp;
  int curr_indent;
  int indent_step;
  bool attribute_allowed;
  bool failed;
};

static bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

static bool AllBlank(const char *s, int len)
{
  int i;
  for( i = 0; i < len; i++ )
    if( !IsBlank(s[i]) )
      return false;
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  Reading an element                                                       */
/*                                                                           */
/*****************************************************************************/

/* i counts from the end when negative; fatal when out of range */
static int Index(int i, int count, const char *op)
{
  int j = i < 0 ? count + i : i;
  MAssert(j >= 0 && j < count, "%s: index %d out of range (count %d)", op, i,
    count);
  return j;
}

int YatLineNum(YatElt elt)
{
  return elt->line;
}

int YatColNum(YatElt elt)
{
  return elt->column;
}

const char *YatLabel(YatElt elt)
{
  return elt->label;
}

YatElt YatParent(YatElt elt)
{
  return elt->parent;
}

int YatAttributeCount(YatElt elt)
{
  return MArraySize(elt->attribute_names);
}

const char *YatAttributeName(YatElt elt, int i)
{
  return MArrayGet(elt->attribute_names,
    Index(i, YatAttributeCount(elt), "YatAttributeName"));
}

const char *YatAttributeValue(YatElt elt, int i)
{
  return MArrayGet(elt->attribute_values,
    Index(i, YatAttributeCount(elt), "YatAttributeValue"));
}

int YatChildCount(YatElt elt)
{
  return MArraySize(elt->children);
}

YatElt YatChild(YatElt elt, int i)
{
  return MArrayGet(elt->children, Index(i, YatChildCount(elt), "YatChild"));
}

bool YatContainsChild(YatElt elt, const char *label, YatElt *child)
{
  YatElt c;
  int i;
  MArrayForEach(elt->children, c, i)
    if( c->label != NULL && strcmp(c->label, label) == 0 )
    {
      *child = c;
      return true;
    }
  *child = NULL;
  return false;
}

const char *YatText(YatElt elt)
{
  return elt->text;
}

const char *YatExtractLabel(YatElt elt)
{
  const char *res = elt->label;
  elt->label = NULL;
  return res;
}

const char *YatExtractAttributeName(YatElt elt, int i)
{
  int j = Index(i, YatAttributeCount(elt), "YatExtractAttributeName");
  const char *res = MArrayGet(elt->attribute_names, j);
  MArrayPut(elt->attribute_names, j, (char *) NULL);
  return res;
}

char *YatExtractAttributeValue(YatElt elt, int i)
{
  int j = Index(i, YatAttributeCount(elt), "YatExtractAttributeValue");
  char *res = MArrayGet(elt->attribute_values, j);
  MArrayPut(elt->attribute_values, j, (char *) NULL);
  return res;
}

char *YatExtractText(YatElt elt)
{
  char *res = elt->text;
  elt->text = NULL;
  elt->text_len = 0;
  elt->text_cap = 0;
  free(elt->raw);
  elt->raw = NULL;
  elt->raw_len = 0;
  return res != NULL ? res : MStringCopy("");
}

/*****************************************************************************/
/*                                                                           */
/*  Building and freeing a tree                                              */
/*                                                                           */
/*****************************************************************************/

YatElt YatMakeElt(int line, int column, const char *label)
{
  YatElt res = (YatElt) malloc(sizeof(*res));
  MAssert(res != NULL, "YatMakeElt: out of memory");
  res->line = line;
  res->column = column;
  res->label = (char *) label;
  res->parent = NULL;
  MArrayInit(res->attribute_names);
  MArrayInit(res->attribute_values);
  MArrayInit(res->children);
  res->text = NULL;
  res->text_len = 0;
  res->text_cap = 0;
  res->raw = NULL;
  res->raw_len = 0;
  res->had_child = false;
  res->pool = NULL;
  res->byte_start = -1;
  res->byte_end = -1;
  return res;
}

void YatAddAttribute(YatElt elt, const char *name, const char *value)
{
  MAssert(name != NULL && *name != '\0', "YatAddAttribute: empty name");
  MAssert(value != NULL && *value != '\0',
    "YatAddAttribute: empty value of attribute %s", name);
  MArrayAddLast(elt->attribute_names, (char *) name);
  MArrayAddLast(elt->attribute_values, (char *) value);
}

void YatAddChild(YatElt parent, YatElt child)
{
  MArrayAddLast(parent->children, child);
  child->parent = parent;
}

/* appends len characters of s to elt's text, as they are; the buffer
   grows by doubling, since the parser may hand over a long text in many
   small pieces */
static void AppendText(YatElt elt, const char *s, int len)
{
  size_t need = (size_t) elt->text_len + (size_t) len + 1;
  if( need > elt->text_cap )
  {
    size_t cap = elt->text_cap < 64 ? 64 : elt->text_cap;
    while( cap < need )
      cap *= 2;
    char *t = (char *) realloc(elt->text, cap);
    MAssert(t != NULL, "YatAddText: out of memory");
    elt->text = t;
    elt->text_cap = cap;
  }
  memcpy(elt->text + elt->text_len, s, (size_t) len);
  elt->text_len += len;
  elt->text[elt->text_len] = '\0';
}

/* the text, complete: NULL when all blank, else trailing blanks removed */
static void FinishText(YatElt elt)
{
  if( elt->text == NULL )
    return;
  while( elt->text_len > 0 && IsBlank(elt->text[elt->text_len - 1]) )
    elt->text_len--;
  elt->text[elt->text_len] = '\0';
  if( elt->text_len == 0 )
  {
    free(elt->text);
    elt->text = NULL;
  }
  else if( elt->text_cap > (size_t) elt->text_len + 1 )
  {
    /* the text is complete: give back what doubling left spare */
    char *t = (char *) realloc(elt->text, (size_t) elt->text_len + 1);
    if( t != NULL )
      elt->text = t;
  }
  elt->text_cap = 0;
}

/* The pieces are joined as the reader joins an element's character data:
   every piece is kept, blanks included, and the text is then finished, so
   that blanks between two pieces survive while trailing ones do not. The
   pieces as given are kept in raw for the next call. */
void YatAddText(YatElt elt, const char *text)
{
  int len = (int) strlen(text);
  MAssert(YatChildCount(elt) == 0 || AllBlank(text, len),
    "YatAddText: element <%s> has children", elt->label);
  if( YatChildCount(elt) > 0 )
    return; /* blanks after a child are not text */
  if( elt->raw == NULL && elt->text != NULL )
  {
    elt->raw = MStringCopy(elt->text);
    elt->raw_len = elt->text_len;
  }
  char *r = (char *) realloc(elt->raw, (size_t) elt->raw_len + len + 1);
  MAssert(r != NULL, "YatAddText: out of memory");
  memcpy(r + elt->raw_len, text, (size_t) len);
  elt->raw_len += len;
  r[elt->raw_len] = '\0';
  elt->raw = r;
  free(elt->text);
  elt->text = NULL;
  elt->text_len = 0;
  elt->text_cap = 0;
  AppendText(elt, elt->raw, elt->raw_len);
  FinishText(elt);
}

void YatDeleteChild(YatElt parent, YatElt child)
{
  MAssert(MArrayRemove(parent->children, child),
    "YatDeleteChild: <%s> is not a child of <%s>",
    child->label != NULL ? child->label : "?",
    parent->label != NULL ? parent->label : "?");
  child->parent = NULL;
}

static void FreePool(struct yat_pool *pool)
{
  char *s;
  int i;
  MArrayForEach(pool->strings, s, i)
    free(s);
  MArrayFree(pool->strings);
  free(pool);
}

/* frees elt and its subtree without touching its parent (iteratively, so
   that deep documents cannot exhaust the stack) */
static void FreeSubtree(YatElt elt, bool free_attribute_values, bool free_text)
{
  std::vector<YatElt> todo;
  YatElt e, c;
  char *v;
  int i;
  todo.push_back(elt);
  while( !todo.empty() )
  {
    e = todo.back();
    todo.pop_back();
    MArrayForEach(e->children, c, i)
      todo.push_back(c);
    if( free_attribute_values )
      MArrayForEach(e->attribute_values, v, i)
        free(v);
    if( free_text )
      free(e->text);
    free(e->raw);
    MArrayFree(e->attribute_names);
    MArrayFree(e->attribute_values);
    MArrayFree(e->children);
    if( e->pool != NULL )
      FreePool(e->pool);
    free(e);
  }
}

void YatFree(YatElt elt, bool free_attribute_values, bool free_text)
{
  YatElt root = elt->parent;
  FreeSubtree(elt, free_attribute_values, free_text);

  /* the document element of a finished read takes its pseudo-root, and
     with it the read's interned strings, when it goes */
  if( root != NULL && root->pool != NULL && root->pool->read_done )
  {
    MArrayRemove(root->children, elt);
    if( YatChildCount(root) == 0 )
      FreeSubtree(root, false, false);
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Error records                                                            */
/*                                                                           */
/*****************************************************************************/

YatErrorRecord YatVErrorMake(int line, int column, const char *fmt, va_list ap)
{
  YatErrorRecord res = (YatErrorRecord) malloc(sizeof(*res));
  MAssert(res != NULL, "YatErrorMake: out of memory");
  res->line = line;
  res->column = column;
  vsnprintf(res->message, sizeof(res->message), fmt, ap);
  return res;
}

YatErrorRecord YatErrorMake(int line, int column, const char *fmt, ...)
{
  YatErrorRecord res;
  va_list ap;
  va_start(ap, fmt);
  res = YatVErrorMake(line, column, fmt, ap);
  va_end(ap);
  return res;
}

bool YatError(YatErrorRecord *ke, int line, int column, const char *fmt, ...)
{
  va_list ap;
  va_start(ap, fmt);
  *ke = YatVErrorMake(line, column, fmt, ap);
  va_end(ap);
  return false;
}

int YatErrorLineNum(YatErrorRecord ke)
{
  return ke->line;
}

int YatErrorColNum(YatErrorRecord ke)
{
  return ke->column;
}

const char *YatErrorString(YatErrorRecord ke)
{
  return ke->message;
}

void YatErrorFree(YatErrorRecord ke)
{
  free(ke);
}

/*****************************************************************************/
/*                                                                           */
/*  Reading a document: the parser's handlers                                */
/*                                                                           */
/*****************************************************************************/

/* the read's single copy of s */
static char *Intern(YatReadInfo ri, const char *s)
{
  char *res;
  int pos;
  if( MTableRetrieve(ri->label_table, s, &res, &pos) )
    return res;
  res = MStringCopy(s);
  MTableInsert(ri->label_table, res, res);
  MArrayAddLast(ri->root->pool->strings, res);
  return res;
}

/* ends the read with an error at line and column */
static void FailAt(YatReadInfo ri, int line, int column, const char *fmt, ...)
  __attribute__((format(printf, 4, 5)));

static void FailAt(YatReadInfo ri, int line, int column, const char *fmt, ...)
{
  va_list ap;
  va_start(ap, fmt);
  YatReadFail(ri, YatVErrorMake(line, column, fmt, ap));
  va_end(ap);
}

static void StartHandler(void *data, const XML_Char *name,
  const XML_Char **atts)
{
  YatReadInfo ri = (YatReadInfo) data;
  YatElt elt, cur = ri->curr;
  int i;
  if( !ri->ok || ri->doc_ended )
    return;

  /* white space before the first child is no text */
  if( cur->text != NULL && YatChildCount(cur) == 0 &&
    AllBlank(cur->text, cur->text_len) )
  {
    free(cur->text);
    cur->text = NULL;
    cur->text_len = 0;
    cur->text_cap = 0;
  }

  elt = YatMakeElt((int) XML_GetCurrentLineNumber(ri->parser),
    (int) XML_GetCurrentColumnNumber(ri->parser) + 1, Intern(ri, name));
  elt->byte_start = (long long) XML_GetCurrentByteIndex(ri->parser);
  YatAddChild(cur, elt);
  cur->had_child = true;
  for( i = 0; atts[i] != NULL; i += 2 )
  {
    if( atts[i + 1][0] == '\0' )
    {
      FailAt(ri, elt->line, elt->column,
        "in <%s>, attribute %s has an empty value", elt->label, atts[i]);
      return;
    }
    MArrayAddLast(elt->attribute_names, Intern(ri, atts[i]));
    MArrayAddLast(elt->attribute_values, MStringCopy(atts[i + 1]));
  }
  ri->curr_depth++;
  ri->curr = elt;
}

static void CharacterHandler(void *data, const XML_Char *s, int len)
{
  YatReadInfo ri = (YatReadInfo) data;
  YatElt cur = ri->curr;
  if( !ri->ok || ri->doc_ended || cur == ri->root )
    return;
  if( YatChildCount(cur) > 0 || cur->had_child )
  {
    /* after a child only white space may follow, also when the child has
       been built and freed already by an incremental read */
    if( !AllBlank(s, len) )
      FailAt(ri, cur->line, cur->column,
        "element <%s> contains both children and text", cur->label);
    return;
  }
  if( cur->text_len > INT_MAX - 1 - len )
  {
    FailAt(ri, cur->line, cur->column, "text of <%s> is too long", cur->label);
    return;
  }
  AppendText(cur, s, len);
}

static void EndHandler(void *data, const XML_Char *name)
{
  YatReadInfo ri = (YatReadInfo) data;
  YatElt elt = ri->curr;
  if( !ri->ok || ri->doc_ended )
    return;
  MAssert(elt != ri->root, "YatRead: end tag </%s> with no open element", name);
  ri->curr = elt->parent;
  FinishText(elt);
  elt->byte_end = (long long) XML_GetCurrentByteIndex(ri->parser) +
    XML_GetCurrentByteCount(ri->parser);
  if( ri->curr_depth == 0 && ri->stop_at_doc_end )
  {
    ri->doc_ended = true;
    ri->doc_end_byte = (long long) XML_GetCurrentByteIndex(ri->parser) +
      XML_GetCurrentByteCount(ri->parser);
  }
  if( ri->callback != NULL && ri->curr_depth <= ri->max_depth )
  {
    ri->callback(elt, ri); /* may free elt */
    if( !ri->ok )
      return;
  }
  ri->curr_depth--;
  if( ri->doc_ended )
    XML_StopParser(ri->parser, XML_FALSE);
}

/*****************************************************************************/
/*                                                                           */
/*  Reading a document                                                       */
/*                                                                           */
/*****************************************************************************/

static void ReadBegin(YatReadInfo ri, YatReadCallback callback, void *impl,
  int max_depth, bool stop_at_doc_end)
{
  ri->callback = callback;
  ri->impl = impl;
  ri->max_depth = max_depth;
  ri->curr_depth = -1;
  ri->root = YatMakeElt(0, 0, "Root");
  ri->root->pool = (struct yat_pool *) malloc(sizeof(struct yat_pool));
  MAssert(ri->root->pool != NULL, "YatRead: out of memory");
  MArrayInit(ri->root->pool->strings);
  ri->root->pool->read_done = false;
  ri->root->pool->input = NULL;
  ri->root->pool->input_len = 0;
  ri->root->pool->input_start = 0;
  ri->curr = ri->root;
  ri->ok = true;
  MTableInit(ri->label_table);
  ri->error = NULL;
  ri->parser = XML_ParserCreate(NULL);
  MAssert(ri->parser != NULL, "YatRead: cannot make the XML parser");
  XML_SetUserData(ri->parser, ri);
  XML_SetElementHandler(ri->parser, &StartHandler, &EndHandler);
  XML_SetCharacterDataHandler(ri->parser, &CharacterHandler);
  ri->stop_at_doc_end = stop_at_doc_end;
  ri->doc_ended = false;
  ri->doc_end_byte = 0;
}

/* notes the input the parser is about to be given: len bytes at text,
   the first at stream offset start (NULL when it is not in memory) */
static void SetInput(YatReadInfo ri, const char *text, size_t len,
  long long start)
{
  ri->root->pool->input = text;
  ri->root->pool->input_len = len;
  ri->root->pool->input_start = start;
}

/* ends the read: false with *ke set (the tree read so far is freed), or
   true with *elt the document element */
static bool ReadEnd(YatReadInfo ri, YatElt *elt, YatErrorRecord *ke,
  YatErrorRecord err)
{
  MTableFree(ri->label_table);
  XML_ParserFree(ri->parser);
  ri->parser = NULL;
  SetInput(ri, NULL, 0, 0);
  if( err != NULL )
  {
    FreeSubtree(ri->root, true, true);
    *elt = NULL;
    *ke = err;
    return false;
  }
  ri->root->pool->read_done = true;
  *elt = YatChild(ri->root, 0);
  return true;
}

/* the error record of a failed XML_Parse: the handlers' own, or the
   parser's message at its current position */
static YatErrorRecord ParseError(YatReadInfo ri)
{
  if( !ri->ok )
  {
    MAssert(ri->error != NULL, "YatRead: read failed with no error record");
    return ri->error;
  }
  return YatErrorMake((int) XML_GetCurrentLineNumber(ri->parser),
    (int) XML_GetCurrentColumnNumber(ri->parser), "%s",
    XML_ErrorString(XML_GetErrorCode(ri->parser)));
}

/* the checks after the final piece: no open element, one outer element */
static YatErrorRecord FinalError(YatReadInfo ri, const char *early,
  const char *outer)
{
  int line = (int) XML_GetCurrentLineNumber(ri->parser);
  int col = (int) XML_GetCurrentColumnNumber(ri->parser);
  if( ri->curr != ri->root )
    return YatErrorMake(line, col, "%s", early);
  if( YatChildCount(ri->root) != 1 )
    return YatErrorMake(line, col, outer, YatChildCount(ri->root));
  return NULL;
}

bool YatReadString(const char *str, YatElt *elt, YatErrorRecord *ke)
{
  struct yat_read_info_rec ri;
  size_t len = strlen(str), off = 0, piece;
  const size_t max_piece = (size_t) 1 << 30;
  bool final;
  ReadBegin(&ri, NULL, NULL, -1, false);
  *elt = NULL;
  SetInput(&ri, str, len, 0);
  do
  {
    piece = len - off > max_piece ? max_piece : len - off;
    final = off + piece == len;
    if( XML_Parse(ri.parser, str + off, (int) piece, final) ==
      XML_STATUS_ERROR )
      return ReadEnd(&ri, elt, ke, ParseError(&ri));
    off += piece;
  } while( !final );
  return ReadEnd(&ri, elt, ke,
    FinalError(&ri, "input string terminated early",
      "%d outer elements in input string"));
}

/* The smallest and largest blocks of a read that stops at an end label.
   The parser scans an unfinished token again from its start on every
   call, so the blocks grow by doubling: a long comment or text costs a
   bounded number of rescans rather than one per block. */
#define YAT_BLOCK (64 * 1024)
#define YAT_MAX_BLOCK (16 * 1024 * 1024)

/* the refusal of an input longer than YAT_MAX_INPUT bytes */
static YatErrorRecord TooLargeError(YatReadInfo ri)
{
  return YatErrorMake((int) XML_GetCurrentLineNumber(ri->parser),
    (int) XML_GetCurrentColumnNumber(ri->parser),
    "input is larger than %lld bytes (1 GiB), the most that is read",
    (long long) YAT_MAX_INPUT);
}

/* the refusal of an input the parser's buffer cannot hold (its size is
   an int, which doubles until the unparsed rest fits) */
static YatErrorRecord NoBufferError(YatReadInfo ri)
{
  return YatErrorMake((int) XML_GetCurrentLineNumber(ri->parser),
    (int) XML_GetCurrentColumnNumber(ri->parser),
    "input does not fit into the XML parser's buffer");
}

/* The largest rest of a regular file that is read and parsed in one call:
   the parser's buffer must also hold its context bytes, and its size
   doubles from 1 KB, so it cannot pass 1 GiB. */
#define YAT_MAX_WHOLE (YAT_MAX_INPUT / 2)

/* The parse of a whole file. The rest of a regular file of known size, up
   to YAT_MAX_WHOLE bytes, is read straight into the parser's own buffer,
   with room for one byte more, which shows that the file did not grow
   meanwhile, and parsed in one call, so that no token is scanned twice; a
   file longer than YAT_MAX_INPUT is refused by its size, before anything
   is read. Otherwise (a pipe, a device, a stream in memory, a growing or
   a very large file) the rest is read in blocks straight into the
   parser, which keep doubling up to YAT_MAX_BLOCK, and the count of bytes
   read is checked against YAT_MAX_INPUT as it goes, so that endless input
   ends in a refusal rather than in exhausted memory. */
static bool ReadWholeFile(YatReadInfo ri, FILE *fp, YatElt *elt,
  YatErrorRecord *ke, FILE *echo_fp)
{
  size_t len = 0, n, block = YAT_BLOCK, total = 0;
  char *b;
  bool final;
  struct stat st;
  long pos;
  unsigned long long rest = 0; /* bytes of a regular file after pos */
  bool regular = false;
  int fd = fileno(fp);
  if( fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
    (pos = ftell(fp)) >= 0 && pos <= (long) st.st_size )
  {
    regular = true;
    rest = (unsigned long long) (st.st_size - pos);
    if( rest > YAT_MAX_INPUT )
      return ReadEnd(ri, elt, ke, TooLargeError(ri));
  }
  if( regular && rest < YAT_MAX_WHOLE )
  {
    size_t want = (size_t) rest + 1;
    b = (char *) XML_GetBuffer(ri->parser, (int) want);
    if( b == NULL )
      return ReadEnd(ri, elt, ke, NoBufferError(ri));
    while( len < want && (n = fread(b + len, 1, want - len, fp)) > 0 )
      len += n;
    if( len >= 1 && echo_fp != NULL )
      fwrite(b, 1, len, echo_fp);
    if( ferror(fp) )
      return ReadEnd(ri, elt, ke, YatErrorMake(1, 0, "cannot read input file"));
    final = len < want;
    SetInput(ri, b, len, 0);
    if( XML_ParseBuffer(ri->parser, (int) len, final) == XML_STATUS_ERROR )
      return ReadEnd(ri, elt, ke, ParseError(ri));
    if( final )
      return ReadEnd(ri, elt, ke,
        FinalError(ri, "XML terminated early",
          "%d outer elements in input file"));
    total = len;
  }
  for( ;; )
  {
    b = (char *) XML_GetBuffer(ri->parser, (int) block);
    if( b == NULL )
      return ReadEnd(ri, elt, ke, NoBufferError(ri));
    len = 0;
    while( len < block && (n = fread(b + len, 1, block - len, fp)) > 0 )
      len += n;
    if( len >= 1 && echo_fp != NULL )
      fwrite(b, 1, len, echo_fp);
    if( ferror(fp) )
      return ReadEnd(ri, elt, ke,
        YatErrorMake((int) XML_GetCurrentLineNumber(ri->parser),
          (int) XML_GetCurrentColumnNumber(ri->parser),
          "cannot read input file"));
    total += len;
    if( total > YAT_MAX_INPUT )
      return ReadEnd(ri, elt, ke, TooLargeError(ri));
    final = len < block;
    SetInput(ri, b, len, (long long) (total - len));
    if( XML_ParseBuffer(ri->parser, (int) len, final) == XML_STATUS_ERROR )
      return ReadEnd(ri, elt, ke, ParseError(ri));
    if( final )
      break;
    if( block < YAT_MAX_BLOCK )
      block *= 2;
  }
  return ReadEnd(ri, elt, ke,
    FinalError(ri, "XML terminated early", "%d outer elements in input file"));
}

bool YatReadFileIncremental(FILE *fp, YatElt *elt, YatErrorRecord *ke,
  const char *end_label, char **leftover, int *leftover_len, FILE *echo_fp,
  YatReadCallback callback, void *impl, int max_depth)
{
  struct yat_read_info_rec ri;
  char *buf;
  size_t n, block = YAT_BLOCK;
  long long block_start = 0, off;
  YatErrorRecord err;

  if( end_label != NULL )
  {
    size_t len = strlen(end_label);
    MAssert(len >= 1 && len <= YAT_BLOCK,
      "YatReadFileIncremental: end_label of length %d", (int) len);
    MAssert(leftover != NULL && leftover_len != NULL,
      "YatReadFileIncremental: end_label without leftover arguments");
    *leftover = NULL; /* so that a failed read leaves nothing to free */
    *leftover_len = 0;
  }
  ReadBegin(&ri, callback, impl, max_depth, end_label != NULL);
  *elt = NULL;
  if( end_label == NULL )
    return ReadWholeFile(&ri, fp, elt, ke, echo_fp);

    /* stop where the document element ends; at the end of the file without
     that, the end label is missing */
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 6)
  /* every complete end tag must be seen as soon as its bytes arrive, so
     that the rest of its block is the leftover */
  XML_SetReparseDeferralEnabled(ri.parser, XML_FALSE);
#endif
  buf = (char *) malloc(block);
  MAssert(buf != NULL, "YatReadFileIncremental: out of memory");
  for( ;; )
  {
    n = fread(buf, 1, block, fp);
    if( n >= 1 && echo_fp != NULL )
      fwrite(buf, 1, n, echo_fp);
    if( ferror(fp) )
    {
      free(buf);
      return ReadEnd(&ri, elt, ke,
        YatErrorMake((int) XML_GetCurrentLineNumber(ri.parser),
          (int) XML_GetCurrentColumnNumber(ri.parser),
          "cannot read input file"));
    }
    SetInput(&ri, buf, n, block_start);
    if( XML_Parse(ri.parser, buf, (int) n, n == 0) == XML_STATUS_ERROR &&
      !(ri.ok && ri.doc_ended) )
    {
      free(buf);
      if( n == 0 && ri.ok )
        return ReadEnd(&ri, elt, ke,
          YatErrorMake((int) XML_GetCurrentLineNumber(ri.parser),
            (int) XML_GetCurrentColumnNumber(ri.parser),
            "end_label \"%s\" missing", end_label));
      return ReadEnd(&ri, elt, ke, ParseError(&ri));
    }
    if( ri.doc_ended )
    {
      off = ri.doc_end_byte - block_start;
      MAssert(off >= 0 && off <= (long long) n,
        "YatReadFileIncremental: end tag outside the block");
      *leftover_len = (int) ((long long) n - off);
      *leftover = (char *) malloc((size_t) *leftover_len + 1);
      MAssert(*leftover != NULL, "YatReadFileIncremental: out of memory");
      memcpy(*leftover, buf + off, (size_t) *leftover_len);
      (*leftover)[*leftover_len] = '\0';
      break;
    }
    if( n == 0 )
    {
      free(buf);
      return ReadEnd(&ri, elt, ke,
        YatErrorMake((int) XML_GetCurrentLineNumber(ri.parser),
          (int) XML_GetCurrentColumnNumber(ri.parser),
          "end_label \"%s\" missing", end_label));
    }
    block_start += (long long) n;
    if( block_start > (long long) YAT_MAX_INPUT )
    {
      free(buf);
      return ReadEnd(&ri, elt, ke, TooLargeError(&ri));
    }
    if( block < YAT_MAX_BLOCK )
    {
      char *b = (char *) realloc(buf, block * 2);
      MAssert(b != NULL, "YatReadFileIncremental: out of memory");
      buf = b;
      block *= 2;
    }
  }
  free(buf);
  err =
    FinalError(&ri, "XML terminated early", "%d outer elements in input file");
  if( err != NULL )
  {
    free(*leftover);
    *leftover = NULL;
    *leftover_len = 0;
  }
  return ReadEnd(&ri, elt, ke, err);
}

bool YatReadFile(FILE *fp, YatElt *elt, YatErrorRecord *ke,
  const char *end_label, char **leftover, int *leftover_len, FILE *echo_fp)
{
  return YatReadFileIncremental(fp, elt, ke, end_label, leftover, leftover_len,
    echo_fp, NULL, NULL, -1);
}

const char *YatSourceText(YatElt elt, size_t *len)
{
  YatElt root = elt;
  struct yat_pool *pool;
  long long from, to;
  while( root->parent != NULL )
    root = root->parent;
  pool = root->pool;
  if( pool == NULL || pool->input == NULL || elt->byte_start < 0 ||
    elt->byte_end < elt->byte_start )
    return NULL;
  from = elt->byte_start - pool->input_start;
  to = elt->byte_end - pool->input_start;
  if( from < 0 || to > (long long) pool->input_len )
    return NULL;
  *len = (size_t) (to - from);
  return pool->input + from;
}

void YatSetSourceText(YatElt elt, const char *text, size_t len)
{
  YatElt root = elt;
  while( root->parent != NULL )
    root = root->parent;
  MAssert(root->pool != NULL && root->pool->read_done,
    "YatSetSourceText: <%s> is not in the tree of a finished read",
    elt->label != NULL ? elt->label : "?");
  root->pool->input = text;
  root->pool->input_len = text != NULL ? len : 0;
  root->pool->input_start = 0;
}

void *YatReadImpl(YatReadInfo ri)
{
  return ri->impl;
}

int YatReadMaxDepth(YatReadInfo ri)
{
  return ri->max_depth;
}

int YatReadCurrDepth(YatReadInfo ri)
{
  return ri->curr_depth;
}

void YatReadFail(YatReadInfo ri, YatErrorRecord ke)
{
  MAssert(ke != NULL, "YatReadFail: no error record");
  if( !ri->ok )
  {
    /* the read has failed already; its first error stands */
    YatErrorFree(ke);
    return;
  }
  ri->error = ke;
  ri->ok = false;
  XML_StopParser(ri->parser, XML_FALSE);
}

/*****************************************************************************/
/*                                                                           */
/*  Checking                                                                 */
/*                                                                           */
/*****************************************************************************/

static void SkipBlanks(const char **s)
{
  while( IsBlank(**s) )
    (*s)++;
}

bool YatStringContainsOneIntegerOnly(const char *s)
{
  long long val = 0;
  if( s == NULL )
    return false;
  SkipBlanks(&s);
  if( !(*s >= '0' && *s <= '9') )
    return false;
  for( ; *s >= '0' && *s <= '9'; s++ )
  {
    val = 10 * val + (*s - '0');
    if( val > INT_MAX )
      return false;
  }
  SkipBlanks(&s);
  return *s == '\0';
}

bool YatStringContainsOneFloatOnly(const char *s)
{
  if( s == NULL )
    return false;
  SkipBlanks(&s);
  if( *s >= '0' && *s <= '9' )
  {
    while( *s >= '0' && *s <= '9' )
      s++;
    if( *s == '.' )
      for( s++; *s >= '0' && *s <= '9'; s++ )
        ;
  }
  else if( *s == '.' && s[1] >= '0' && s[1] <= '9' )
    for( s++; *s >= '0' && *s <= '9'; s++ )
      ;
  else
    return false;
  SkipBlanks(&s);
  return *s == '\0';
}

/* one term of a pattern */
struct yat_term {
  bool colon; /* the lone colon separating attributes from children */
  char mult;  /* '1' (exactly one), '+' (zero or one), '*' (any) */
  char value; /* '\0', '$', '#' or '%' */
  char name[200];
};

/* reads the next term of *p into t; false at the end of the pattern */
static bool NextTerm(const char **p, struct yat_term *t)
{
  const char *s = *p;
  int len = 0;
  while( *s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' )
    s++;
  if( *s == '\0' )
  {
    *p = s;
    return false;
  }
  t->colon = false;
  t->mult = '1';
  t->value = '\0';
  if( *s == ':' && (s[1] == '\0' || IsBlank(s[1])) )
  {
    t->colon = true;
    t->name[0] = '\0';
    *p = s + 1;
    return true;
  }
  if( *s == '+' || *s == '*' )
    t->mult = *s++;
  if( *s == '$' || *s == '#' || *s == '%' )
    t->value = *s++;
  while( *s != '\0' && !IsBlank(*s) )
  {
    MAssert(len < (int) sizeof(t->name) - 1, "YatCheck: name too long in %s",
      *p);
    t->name[len++] = *s++;
  }
  t->name[len] = '\0';
  *p = s;
  return true;
}

static bool NameIs(const char *s, const char *name)
{
  return s != NULL && strcmp(s, name) == 0;
}

static const char *Show(const char *s)
{
  return s != NULL ? s : "?";
}

/* the value check of a child consumed by a term with a value prefix */
static bool CheckChildValue(YatElt elt, YatElt child, char value,
  YatErrorRecord *ke)
{
  if( value == '\0' )
    return true;
  if( YatChildCount(child) > 0 )
    return YatError(ke, child->line, child->column,
      "child <%s> of <%s> has unexpected (out of order?) children",
      Show(child->label), Show(elt->label));
  if( value == '#' && !YatStringContainsOneIntegerOnly(child->text) )
    return YatError(ke, child->line, child->column,
      "child <%s> of <%s> does not have integer value", Show(child->label),
      Show(elt->label));
  if( value == '%' && !YatStringContainsOneFloatOnly(child->text) )
    return YatError(ke, child->line, child->column,
      "child <%s> of <%s> does not have float value", Show(child->label),
      Show(elt->label));
  return true;
}

bool YatCheck(YatElt elt, const char *pattern, YatErrorRecord *ke)
{
  struct yat_term t;
  const char *p = pattern;
  int ai = 0, ci = 0, acount = YatAttributeCount(elt);
  int ccount = YatChildCount(elt);
  bool more;

  /* attributes */
  while( (more = NextTerm(&p, &t)) && !t.colon )
  {
    switch( t.mult )
    {
      case '1':
        if( ai < acount && NameIs(MArrayGet(elt->attribute_names, ai), t.name) )
          ai++;
        else
          return YatError(ke, elt->line, elt->column,
            "in <%s>, attribute %s missing or out of order", Show(elt->label),
            t.name);
        break;
      case '+':
        if( ai < acount && NameIs(MArrayGet(elt->attribute_names, ai), t.name) )
          ai++;
        break;
      default:
        while(
          ai < acount && NameIs(MArrayGet(elt->attribute_names, ai), t.name) )
          ai++;
        break;
    }
  }
  if( ai < acount )
    return YatError(ke, elt->line, elt->column,
      "in <%s>, unexpected (out of order?) attribute %s", Show(elt->label),
      Show(MArrayGet(elt->attribute_names, ai)));

  /* children */
  if( more )
    while( NextTerm(&p, &t) )
    {
      MAssert(!t.colon, "YatCheck: second colon in pattern \"%s\"", pattern);
      YatElt child;
      switch( t.mult )
      {
        case '1':
          if( ci < ccount &&
            NameIs((child = YatChild(elt, ci))->label, t.name) )
          {
            ci++;
            if( !CheckChildValue(elt, child, t.value, ke) )
              return false;
          }
          else
            return YatError(ke, elt->line, elt->column,
              "in <%s>, child <%s> missing or out of order", Show(elt->label),
              t.name);
          break;
        case '+':
          if( ci < ccount &&
            NameIs((child = YatChild(elt, ci))->label, t.name) )
          {
            ci++;
            if( !CheckChildValue(elt, child, t.value, ke) )
              return false;
          }
          break;
        default:
          while(
            ci < ccount && NameIs((child = YatChild(elt, ci))->label, t.name) )
          {
            ci++;
            if( !CheckChildValue(elt, child, t.value, ke) )
              return false;
          }
          break;
      }
    }
  if( ci < ccount )
  {
    YatElt child = YatChild(elt, ci);
    return YatError(ke, child->line, child->column,
      "unexpected (out of order?) child <%s> in <%s>", Show(child->label),
      Show(elt->label));
  }
  if( ccount > 0 && elt->text != NULL )
    return YatError(ke, elt->line, elt->column,
      "element <%s> contains both children and text", Show(elt->label));
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  Writing                                                                  */
/*                                                                           */
/*****************************************************************************/

YatFile YatMakeFile(FILE *fp, int curr_indent, int indent_step)
{
  YatFile res = (YatFile) malloc(sizeof(*res));
  MAssert(res != NULL, "YatMakeFile: out of memory");
  res->fp = fp;
  res->curr_indent = curr_indent;
  res->indent_step = indent_step;
  res->attribute_allowed = false;
  res->failed = false;
  return res;
}

void YatFileFree(YatFile kf)
{
  free(kf);
}

bool YatFileFailed(YatFile kf)
{
  return kf->failed;
}

/* formatted output, noting any failure of the file */
static void Out(YatFile kf, const char *fmt, ...)
  __attribute__((format(printf, 2, 3)));

static void Out(YatFile kf, const char *fmt, ...)
{
  va_list ap;
  va_start(ap, fmt);
  vfprintf(kf->fp, fmt, ap);
  va_end(ap);
  if( ferror(kf->fp) )
    kf->failed = true;
}

static void VOut(YatFile kf, const char *fmt, va_list ap)
{
  vfprintf(kf->fp, fmt, ap);
  if( ferror(kf->fp) )
    kf->failed = true;
}

/* writes text with the five XML special characters escaped; in attribute
   values line feeds, tabs and carriage returns become character
   references too, since a reader would turn them into blanks */
static void YatPrintText(YatFile kf, const char *text, bool in_attribute)
{
  const char *s, *run;
  for( run = s = text; *s != '\0'; s++ )
  {
    const char *esc;
    switch( *s )
    {
      case '&':
        esc = "&amp;";
        break;
      case '<':
        esc = "&lt;";
        break;
      case '>':
        esc = "&gt;";
        break;
      case '\'':
        esc = "&apos;";
        break;
      case '"':
        esc = "&quot;";
        break;
      case '\n':
        esc = in_attribute ? "&#10;" : NULL;
        break;
      case '\t':
        esc = in_attribute ? "&#9;" : NULL;
        break;
      case '\r':
        esc = in_attribute ? "&#13;" : NULL;
        break;
      default:
        esc = NULL;
        break;
    }
    if( esc != NULL )
    {
      if( s > run )
        fwrite(run, 1, (size_t) (s - run), kf->fp);
      fputs(esc, kf->fp);
      run = s + 1;
    }
  }
  if( s > run )
    fwrite(run, 1, (size_t) (s - run), kf->fp);
  if( ferror(kf->fp) )
    kf->failed = true;
}

void YatBegin(YatFile kf, const char *label)
{
  if( kf->attribute_allowed )
    Out(kf, ">\n");
  Out(kf, "%*s<%s", kf->curr_indent, "", label);
  kf->attribute_allowed = true;
  kf->curr_indent += kf->indent_step;
}

void YatAttribute(YatFile kf, const char *name, const char *value)
{
  MAssert(kf->attribute_allowed, "YatAttribute(kf, %s, ...): no open tag",
    name);
  Out(kf, " %s=\"", name);
  YatPrintText(kf, value, true);
  Out(kf, "\"");
}

void YatPlainText(YatFile kf, const char *text)
{
  if( kf->attribute_allowed )
    Out(kf, ">");
  kf->attribute_allowed = false;
  YatPrintText(kf, text, false);
}

void YatFmtText(YatFile kf, const char *fmt, ...)
{
  va_list ap;
  if( kf->attribute_allowed )
    Out(kf, ">");
  kf->attribute_allowed = false;
  va_start(ap, fmt);
  VOut(kf, fmt, ap);
  va_end(ap);
}

void YatEnd(YatFile kf, const char *label)
{
  kf->curr_indent -= kf->indent_step;
  MAssert(kf->curr_indent >= 0, "YatEnd(kf, %s): negative indent", label);
  if( kf->attribute_allowed )
    Out(kf, "/>\n");
  else
    Out(kf, "%*s</%s>\n", kf->curr_indent, "", label);
  kf->attribute_allowed = false;
}

void YatEndNoIndent(YatFile kf, const char *label)
{
  kf->curr_indent -= kf->indent_step;
  if( kf->attribute_allowed )
    Out(kf, "/>\n");
  else
    Out(kf, "</%s>\n", label);
  kf->attribute_allowed = false;
}

void YatEltAttribute(YatFile kf, const char *label, const char *name,
  const char *value)
{
  YatBegin(kf, label);
  YatAttribute(kf, name, value);
  YatEnd(kf, label);
}

void YatEltPlainText(YatFile kf, const char *label, const char *text)
{
  YatBegin(kf, label);
  YatPlainText(kf, text);
  YatEndNoIndent(kf, label);
}

void YatEltFmtText(YatFile kf, const char *label, const char *fmt, ...)
{
  va_list ap;
  YatBegin(kf, label);
  Out(kf, ">");
  kf->attribute_allowed = false;
  va_start(ap, fmt);
  VOut(kf, fmt, ap);
  va_end(ap);
  YatEndNoIndent(kf, label);
}

void YatEltAttributeEltPlainText(YatFile kf, const char *label,
  const char *name, const char *value, const char *label2, const char *text)
{
  YatBegin(kf, label);
  YatAttribute(kf, name, value);
  Out(kf, "><%s>", label2);
  YatPrintText(kf, text, false);
  Out(kf, "</%s></%s>\n", label2, label);
  kf->curr_indent -= kf->indent_step;
  kf->attribute_allowed = false;
}

void YatEltAttributeEltFmtText(YatFile kf, const char *label, const char *name,
  const char *value, const char *label2, const char *fmt, ...)
{
  va_list ap;
  YatBegin(kf, label);
  YatAttribute(kf, name, value);
  Out(kf, "><%s>", label2);
  va_start(ap, fmt);
  VOut(kf, fmt, ap);
  va_end(ap);
  Out(kf, "</%s></%s>\n", label2, label);
  kf->curr_indent -= kf->indent_step;
  kf->attribute_allowed = false;
}

void YatVerbatim(YatFile kf, const char *text)
{
  if( kf->attribute_allowed )
    Out(kf, ">\n");
  kf->attribute_allowed = false;
  Out(kf, "%*s", kf->curr_indent, "");
  fputs(text, kf->fp);
  Out(kf, "\n");
}

void YatWrite(YatElt elt, YatFile kf)
{
  YatElt child;
  int i;
  MAssert(elt != NULL, "YatWrite: NULL element");
  YatBegin(kf, elt->label);
  for( i = 0; i < YatAttributeCount(elt); i++ )
    YatAttribute(kf, MArrayGet(elt->attribute_names, i),
      MArrayGet(elt->attribute_values, i));
  if( elt->text != NULL )
  {
    YatPlainText(kf, elt->text);
    YatEndNoIndent(kf, elt->label);
  }
  else
  {
    MArrayForEach(elt->children, child, i)
      YatWrite(child, kf);
    YatEnd(kf, elt->label);
  }
}
