/*
 * yat.h - XML element trees: reading (through expat), checking an element
 * against a pattern, and writing indented XML.
 *
 * Readers of the engine take a YatElt and walk it with the accessors
 * below. Every reader returns true on success; on the first problem it
 * sets its error out-parameter ke (a YatErrorRecord the caller owns and
 * frees with YatErrorFree) and returns false:
 *
 *   if (!YatCheck(elt, "Id : $Name", ke))
 *     return false;
 *   if (bad)
 *     return YatError(ke, YatLineNum(elt), YatColNum(elt), "bad %s", x);
 *
 * Index arguments i may be negative, counting from the end (-1 = last);
 * an index out of range is a fatal error.
 *
 * Writing: YatFile kf = YatMakeFile(fp, 0, 2); YatBegin(kf, "A");
 * YatAttribute(kf, "Id", "x"); YatEltPlainText(kf, "Name", "n");
 * YatEnd(kf, "A"); if (YatFileFailed(kf)) ...; YatFileFree(kf);
 */
#ifndef ZOR_YAT_HEADER_FILE
#define ZOR_YAT_HEADER_FILE

#include <stdio.h>
#include <stdarg.h>
#include <stdint.h>
#include "zor/base/m.h"

typedef struct yat_elt_rec *YatElt;
typedef struct yat_error_rec *YatErrorRecord;
typedef struct yat_read_info_rec *YatReadInfo;
typedef struct yat_file_rec *YatFile;

/* called at the end of each element of depth <= max_depth */
typedef void (*YatReadCallback)(YatElt elt, YatReadInfo ri);

/*****************************************************************************/
/*                                                                           */
/*  Reading an element (strings returned are borrowed from the tree)         */
/*                                                                           */
/*****************************************************************************/

int YatLineNum(YatElt elt);
int YatColNum(YatElt elt);
const char *YatLabel(YatElt elt);
YatElt YatParent(YatElt elt);
int YatAttributeCount(YatElt elt);
const char *YatAttributeName(YatElt elt, int i);
const char *YatAttributeValue(YatElt elt, int i);
int YatChildCount(YatElt elt);
YatElt YatChild(YatElt elt, int i);
bool YatContainsChild(YatElt elt, const char *label, YatElt *child);
const char *YatText(YatElt elt); /* NULL when there is none */

/* Taking strings out of the tree, which keeps NULL in their place. Labels
   and attribute names are interned copies shared by the whole read (never
   free them); extracted attribute values and texts belong to the caller,
   who frees them with free(). YatExtractText of an element with no text
   returns a newly allocated empty string. */
const char *YatExtractLabel(YatElt elt);
const char *YatExtractAttributeName(YatElt elt, int i);
char *YatExtractAttributeValue(YatElt elt, int i);
char *YatExtractText(YatElt elt);

/*****************************************************************************/
/*                                                                           */
/*  Building and freeing a tree                                              */
/*                                                                           */
/*****************************************************************************/

/* label, names, values and texts given here are kept, not copied */
YatElt YatMakeElt(int line, int column, const char *label);
void YatAddAttribute(YatElt elt, const char *name, const char *value);
void YatAddChild(YatElt parent, YatElt child);
void YatAddText(YatElt elt, const char *text); /* text is copied */
void YatDeleteChild(YatElt parent, YatElt child);
void YatFree(YatElt elt, bool free_attribute_values, bool free_text);

/*****************************************************************************/
/*                                                                           */
/*  Error records                                                            */
/*                                                                           */
/*****************************************************************************/

YatErrorRecord YatErrorMake(int line, int column, const char *fmt, ...)
  __attribute__((format(printf, 3, 4)));
YatErrorRecord YatVErrorMake(int line, int column, const char *fmt, va_list ap);
bool YatError(YatErrorRecord *ke, int line, int column, const char *fmt, ...)
  __attribute__((format(printf, 4, 5)));
int YatErrorLineNum(YatErrorRecord ke);
int YatErrorColNum(YatErrorRecord ke);
const char *YatErrorString(YatErrorRecord ke);
void YatErrorFree(YatErrorRecord ke);

/*****************************************************************************/
/*                                                                           */
/*  Reading a document                                                       */
/*                                                                           */
/*****************************************************************************/

bool YatReadString(const char *str, YatElt *elt, YatErrorRecord *ke);

/* The most bytes a file read takes: 1 GiB. A longer input (a regular
   file by its size, before anything is read; a pipe or device once that
   many bytes have come and the document has not ended) is refused with
   an error record that names the limit. */
#define YAT_MAX_INPUT ((size_t) 1 << 30)

/* Reads fp, echoing what it reads to echo_fp when it is non-NULL. With
   end_label NULL the whole of the rest of a regular file is read and
   handed to the parser at once, so that the read takes time linear in
   its length whatever its tokens; any other input (a pipe, a device) is
   read in blocks of 64 KB that double up to 16 MB, each parsed as it
   comes. With end_label non-NULL (1 to 65536 characters), fp is read in
   such blocks too, and reading stops once the document element has
   ended; *leftover is then a newly allocated, NUL-terminated copy of the
   bytes read after its end tag (the caller may free it) and
   *leftover_len their number. Either way at most YAT_MAX_INPUT bytes are
   taken. */
bool YatReadFileIncremental(FILE *fp, YatElt *elt, YatErrorRecord *ke,
  const char *end_label, char **leftover, int *leftover_len, FILE *echo_fp,
  YatReadCallback callback, void *impl, int max_depth);
bool YatReadFile(FILE *fp, YatElt *elt, YatErrorRecord *ke,
  const char *end_label, char **leftover, int *leftover_len, FILE *echo_fp);

/* inside a callback */
void *YatReadImpl(YatReadInfo ri);
int YatReadMaxDepth(YatReadInfo ri);
int YatReadCurrDepth(YatReadInfo ri);

/* During a read (in a callback), the bytes of the input from the start of
   elt's start tag to the end of its end tag, as they stand in the file,
   with *len their number; not NUL-terminated, and valid only until the
   callback returns.  NULL when the reader does not hold them in memory:
   for an element that was not read, after the read (unless the input is
   noted with YatSetSourceText), or when the element began in an earlier
   block of a read in blocks (a read to an end label, or the input is a
   pipe, a device or a file too large to be parsed in one piece).
   The bytes are in the input's own encoding, with its entity references
   unexpanded. */
const char *YatSourceText(YatElt elt, size_t *len);

/* Notes that the tree elt lies in, which a read has finished, was read
   from text (len bytes, the whole input), so that YatSourceText gives its
   elements' bytes from then on; the caller keeps text alive until the
   tree is freed or NULL is noted instead. */
void YatSetSourceText(YatElt elt, const char *text, size_t len);

/* Ends the read: stores ke as its error and stops the parser. It returns,
   and the callback must then return at once; the read returns false with
   ke. */
void YatReadFail(YatReadInfo ri, YatErrorRecord ke);

/*****************************************************************************/
/*                                                                           */
/*  Checking an element against a pattern such as "Id +Color : $Name"       */
/*                                                                           */
/*****************************************************************************/

bool YatCheck(YatElt elt, const char *pattern, YatErrorRecord *ke);
bool YatStringContainsOneIntegerOnly(const char *s);
bool YatStringContainsOneFloatOnly(const char *s);

/*****************************************************************************/
/*                                                                           */
/*  Writing                                                                  */
/*                                                                           */
/*****************************************************************************/

YatFile YatMakeFile(FILE *fp, int curr_indent, int indent_step);
void YatFileFree(YatFile kf);   /* does not close the file */
bool YatFileFailed(YatFile kf); /* a write to the file failed */

void YatBegin(YatFile kf, const char *label);
void YatAttribute(YatFile kf, const char *name, const char *value);
void YatPlainText(YatFile kf, const char *text);
void YatFmtText(YatFile kf, const char *fmt, ...)
  __attribute__((format(printf, 2, 3)));
void YatEnd(YatFile kf, const char *label);
void YatEndNoIndent(YatFile kf, const char *label);

void YatEltAttribute(YatFile kf, const char *label, const char *name,
  const char *value);
void YatEltPlainText(YatFile kf, const char *label, const char *text);
void YatEltFmtText(YatFile kf, const char *label, const char *fmt, ...)
  __attribute__((format(printf, 3, 4)));
void YatEltAttributeEltPlainText(YatFile kf, const char *label,
  const char *name, const char *value, const char *label2, const char *text);
void YatEltAttributeEltFmtText(YatFile kf, const char *label, const char *name,
  const char *value, const char *label2, const char *fmt, ...)
  __attribute__((format(printf, 6, 7)));

/* Writes text as it is, as the next child at the current indent, and a
   line end; text must be well-formed XML content. */
void YatVerbatim(YatFile kf, const char *text);

void YatWrite(YatElt elt, YatFile kf);

#endif
