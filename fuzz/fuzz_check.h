/*
 * fuzz_check.h - what the fuzz targets ask of an archive they write.
 */
#ifndef ZOR_FUZZ_CHECK_H
#define ZOR_FUZZ_CHECK_H

#include "zor/zor.h"

namespace zor_fuzz {

/* True when some solution of archive is a placeholder (an invalid solution
   is one). A placeholder is written as its cost alone and reads back as a
   solution without meets, which may cost otherwise, so only the second
   writing of such an archive must equal the first writing of what it
   reads back as. */
static inline bool HasPlaceholder(ZOR_ARCHIVE archive)
{
  for( int i = 0; i < ZorArchiveSolnGroupCount(archive); i++ )
  {
    ZOR_SOLN_GROUP group = ZorArchiveSolnGroup(archive, i);
    for( int j = 0; j < ZorSolnGroupSolnCount(group); j++ )
      if( ZorSolnIsPlaceholder(ZorSolnGroupSoln(group, j)) )
        return true;
  }
  return false;
}

} // namespace zor_fuzz

#endif
