/*
 * ip_column_generation_support.h - helpers of the column-generation
 * tests: archive texts cut to their first solution group, the cost on a
 * solution line, test names from file names, and archives read and kept.
 */
#ifndef ZOR_IP_COLUMN_GENERATION_SUPPORT_H
#define ZOR_IP_COLUMN_GENERATION_SUPPORT_H

#include <gtest/gtest.h>
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "zor/zor.h"

namespace ip_test {

/* Only the first solution group of an archive's text. */
inline std::string FirstGroupOnly(std::string text)
{
  size_t first = text.find("<SolutionGroup ");
  if( first == std::string::npos )
    return text;
  size_t firstEnd = text.find("</SolutionGroup>", first);
  size_t groupsEnd = text.find("</SolutionGroups>", firstEnd);
  firstEnd += strlen("</SolutionGroup>");
  text.erase(firstEnd, groupsEnd - firstEnd);
  return text;
}

/* The (hard, soft) text of a solution line such as "INITIAL SOLN: ". */
inline std::string CostOf(const std::string &out, const std::string &line)
{
  size_t at = out.find(line);
  if( at == std::string::npos )
    return "";
  at += line.size();
  return out.substr(at, out.find(')', at) - at + 1);
}

/* A test name made from an archive's file name. */
inline std::string ArchiveTestName(const char *file)
{
  std::string name = file;
  name = name.substr(0, name.find('.'));
  for( char &ch : name )
    if( !isalnum((unsigned char) ch) )
      ch = '_';
  return name;
}

/* The archive of the file at path; archives live until the program
   ends, by design, so each is kept reachable. */
inline ZOR_ARCHIVE ReadKept(const std::string &path)
{
  FILE *fp = fopen(path.c_str(), "r");
  EXPECT_NE(fp, (FILE *) NULL) << path;
  if( fp == NULL )
    return NULL;
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  EXPECT_TRUE(ok) << path;
  static std::vector<ZOR_ARCHIVE> *kept = new std::vector<ZOR_ARCHIVE>();
  if( ok )
    kept->push_back(archive);
  return ok ? archive : NULL;
}

} // namespace ip_test

#endif
