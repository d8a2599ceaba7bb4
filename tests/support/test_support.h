/*
 * test_support.h - helpers shared by the instance-model tests: building an
 * instance document from its sections, reading it, finding the position
 * of a marker, and capturing what a writer or a debug printer produces.
 */
#ifndef ZOR_TEST_SUPPORT_H
#define ZOR_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include "zor/zor.h"

namespace zor_test {

/* An instance document with the given sections. */
inline std::string InstanceXml(const std::string &times,
  const std::string &resources, const std::string &events,
  const std::string &constraints)
{
  return "<Instance Id=\"I\">\n"
         "<MetaData><Name>n</Name><Contributor>c</Contributor><Date>d</Date>"
         "<Country>x</Country><Description>y</Description></MetaData>\n"
         "<Times>\n" +
    times +
    "</Times>\n"
    "<Resources>\n" +
    resources +
    "</Resources>\n"
    "<Events>\n" +
    events +
    "</Events>\n"
    "<Constraints>\n" +
    constraints +
    "</Constraints>\n"
    "</Instance>\n";
}

/* Reads an instance; on failure *ke holds the error. */
inline bool ReadInstance(const std::string &xml, bool infer, ZOR_INSTANCE *ins,
  YatErrorRecord *ke)
{
  YatElt elt;
  *ins = NULL;
  *ke = NULL;
  if( !YatReadString(xml.c_str(), &elt, ke) )
    return false;
  bool res = ZorInstanceMakeFromYat(elt, infer, ins, ke);
  YatFree(elt, true, true);
  return res;
}

/* Reads an instance that must read; NULL (and a test failure) if not. */
inline ZOR_INSTANCE MustRead(const std::string &xml, bool infer = false)
{
  ZOR_INSTANCE ins;
  YatErrorRecord ke;
  if( !ReadInstance(xml, infer, &ins, &ke) )
  {
    ADD_FAILURE() << "read failed: " << YatErrorString(ke) << " at line "
                  << YatErrorLineNum(ke) << "\n"
                  << xml;
    YatErrorFree(ke);
    return NULL;
  }
  return ins;
}

/* Line and column (both from 1) of the first occurrence of marker. */
inline void PositionOf(const std::string &xml, const std::string &marker,
  int *line, int *col)
{
  size_t pos = xml.find(marker), start;
  ASSERT_NE(pos, std::string::npos) << marker;
  *line = 1;
  start = 0;
  for( size_t i = 0; i < pos; i++ )
    if( xml[i] == '\n' )
      (*line)++, start = i + 1;
  *col = (int) (pos - start) + 1;
}

/* What a writer function prints, through a writer at indent 0, step 2. */
template <typename F> std::string Written(F write)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *fp = open_memstream(&buf, &len);
  YatFile kf = YatMakeFile(fp, 0, 2);
  write(kf);
  YatFileFree(kf);
  fclose(fp);
  std::string res(buf, len);
  free(buf);
  return res;
}

/* What a printing function writes to a file. */
template <typename F> std::string Capture(F print)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *fp = open_memstream(&buf, &len);
  print(fp);
  fclose(fp);
  std::string res(buf, len);
  free(buf);
  return res;
}

} // namespace zor_test

#endif
