/*
 * zor_meet_i.h - the records of meets and meet bounds, shared by the meet
 * and meet bound modules and their tests.
 */
#ifndef ZOR_MEET_I_HEADER_FILE
#define ZOR_MEET_I_HEADER_FILE

#include "zor/soln/zor_kernel_i.h"

/* The fields that moving a meet and changing its time read come first
   and together, so that a move touches as few of its cache lines as
   possible. */
struct zor_meet_rec {
  ZOR_SOLN soln;
  int32_t duration;                /* >= 1 */
  int32_t demand;                  /* own tasks + meets below */
  MArray(ZOR_MEET) assigned_meets; /* meets whose target is this */
  ZOR_MEET target_meet;            /* or NULL */
  int32_t target_index;            /* in target's assigned_meets */
  int32_t target_offset;           /* -1 when unassigned */
  int32_t assigned_time_index;     /* -1 when not at a time */
  bool fixed;
  /* its event has a preassigned time: read beside the target when a
     chain is walked */
  bool time_preassigned;
  ZOR_EVENT_IN_SOLN event_in_soln; /* NULL: meet without event  */
  MArray(ZOR_TASK) tasks;
  MArray(ZOR_MATCHING_DEMAND_CHUNK) demand_chunks;
  MArray(ZOR_MATCHING_SUPPLY_CHUNK) supply_chunks;
  ZOR_TIME_GROUP domain; /* NULL: automatic domain    */
  void *back;            /* caller's pointer          */
  int32_t visit_num;
  int32_t reference_count; /* 1 in soln + path holds    */
  int32_t soln_index;      /* in soln's meets           */
  int32_t node_index;
  MArray(ZOR_MEET_BOUND) meet_bounds;
  ZOR_NODE node;
  MArray(ZOR_ZONE) zones;             /* one slot per offset       */
  ZOR_TIME_GROUP demand_chunk_domain; /* whose time indexes the
                                         demand chunks' domains hold;
                                         NULL: the zero domain     */
  ZOR_MEET copy;
};

struct zor_meet_bound_rec {
  ZOR_SOLN soln;
  int32_t soln_index; /* in soln's meet bounds     */
  int32_t reference_count;
  bool occupancy;
  ZOR_TIME_GROUP default_time_group;  /* never NULL                */
  MArray(ZOR_TIME_GROUP) time_groups; /* slot d - 1, or NULL       */
  MArray(ZOR_MEET) meets;
  ZOR_MEET_BOUND copy;
};

/* Sets an explicit domain, keeping the demand chunks' domains in step
   (zor_meet.cpp); used by the bound operations. */
void ZorMeetDoSetDomain(ZOR_MEET meet, ZOR_TIME_GROUP tg);

/* The nearest explicit domain from meet (following automatic domains up
   the chain of targets): true with the domain and meet's offset in its
   owner, false when no meet on the chain has one. */
bool ZorMeetNearestExplicitDomain(ZOR_MEET meet, ZOR_TIME_GROUP *tg,
  int *offset);

/* A meet's supply and demand chunks, one of each per unit, the demand
   chunks not yet based (ZorMeetMatchingReset bases them, once the meet's
   root has its supply chunks too). */
void ZorMeetMatchingMakeChunks(ZOR_MEET meet);

/* A new meet record with empty lists, never taken from the free list. */
ZOR_MEET ZorMeetDoMake(void);

/* Whether meet allows a start in tg at offset (see the domain rules). */
bool ZorMeetDomainAllowsAssignment(ZOR_MEET meet, ZOR_TIME_GROUP tg,
  int offset);

#endif
