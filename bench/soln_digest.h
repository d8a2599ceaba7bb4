// soln_digest.h - a digest of a solution's timetable, shared by
// bench_general_solve and the tests that check that solves repeat.
//
// The digest is a 64-bit FNV-1a hash of each meet's event Id, duration,
// time and task resources, in solution order: two solutions of one
// instance with the same digest hold, in all likelihood, the same meets,
// times and resources.
#ifndef BENCH_SOLN_DIGEST_H
#define BENCH_SOLN_DIGEST_H

#include <cstdint>
#include <cstdio>

#include "zor/zor.h"

namespace bench {

// FNV-1a, over a text and its terminating zero
inline void DigestText(uint64_t *h, const char *s)
{
  for( ;; s++ )
  {
    *h ^= (unsigned char) *s;
    *h *= 1099511628211ULL;
    if( *s == '\0' )
      break;
  }
}

inline uint64_t SolnDigest(ZOR_SOLN soln)
{
  uint64_t h = 14695981039346656037ULL;
  char buf[32];
  for( int i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    ZOR_MEET meet = ZorSolnMeet(soln, i);
    ZOR_EVENT e = ZorMeetEvent(meet);
    ZOR_TIME t = ZorMeetAsstTime(meet);
    DigestText(&h, e == NULL ? "" : ZorEventId(e));
    snprintf(buf, sizeof(buf), "%d", ZorMeetDuration(meet));
    DigestText(&h, buf);
    DigestText(&h, t == NULL ? "-" : ZorTimeId(t));
    for( int j = 0; j < ZorMeetTaskCount(meet); j++ )
    {
      ZOR_RESOURCE r = ZorTaskAsstResource(ZorMeetTask(meet, j));
      DigestText(&h, r == NULL ? "-" : ZorResourceId(r));
    }
  }
  return h;
}

} // namespace bench

#endif
