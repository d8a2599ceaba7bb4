/*
 * ip_subevents.cpp - the pieces into which the integer program may split
 * each event.
 *
 * The model does not choose split points: it enumerates every meet an
 * event could become (the k-th piece of duration d, for every d up to the
 * event's duration D and every k with k * d <= D) and chooses which of them
 * are used.  The restricted generators keep only the durations and serial
 * numbers that the required split events constraints allow.  Each
 * generator pair walks one list of (d, k) per event, so the records and
 * their time starts always line up.
 */
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* The limits that the required split events constraints put on one event;
   the last constraint that names it, directly or through an event group,
   wins. */
struct SplitLimits {
  bool limited;
  int minDuration;
  int maxDuration;
  int maxAmount;
};

std::vector<SplitLimits> RequiredSplitLimits(ZOR_INSTANCE ins)
{
  SplitLimits none = {false, -1, -1, -1};
  std::vector<SplitLimits> res(ZorInstanceEventCount(ins), none);
  for( int ci = 0; ci < ZorInstanceConstraintCount(ins); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(ins, ci);
    if( std::string_view(ZorConstraintTagShow(ZorConstraintTag(c))) !=
        "SplitEventsConstraint" ||
      !ZorConstraintRequired(c) )
      continue;
    ZOR_SPLIT_EVENTS_CONSTRAINT sc = ZorToSplitEventsConstraint(c);
    SplitLimits lim = {true, ZorSplitEventsConstraintMinDuration(sc),
      ZorSplitEventsConstraintMaxDuration(sc),
      ZorSplitEventsConstraintMaxAmount(sc)};
    for( int i = 0; i < ZorSplitEventsConstraintEventCount(sc); i++ )
      res[ZorEventIndex(ZorSplitEventsConstraintEvent(sc, i))] = lim;
    for( int g = 0; g < ZorSplitEventsConstraintEventGroupCount(sc); g++ )
    {
      ZOR_EVENT_GROUP eg = ZorSplitEventsConstraintEventGroup(sc, g);
      for( int i = 0; i < ZorEventGroupEventCount(eg); i++ )
        res[ZorEventIndex(ZorEventGroupEvent(eg, i))] = lim;
    }
  }
  return res;
}

/* The (d, k) of every candidate piece of event e, by increasing d and then
   k; only those lim allows when lim is given and leaves any. */
std::vector<std::pair<int, int>> Pieces(ZOR_EVENT e, const SplitLimits *lim)
{
  std::vector<std::pair<int, int>> res;
  int dur = ZorEventDuration(e);
  if( lim != NULL && lim->limited )
  {
    for( int d = 1; d <= dur; d++ )
    {
      if( d < lim->minDuration || d > lim->maxDuration )
        continue;
      for( int k = 1; k * d <= dur; k++ )
        if( k <= lim->maxAmount )
          res.push_back(std::make_pair(d, k));
    }
    if( !res.empty() )
      return res;
  }
  for( int d = 1; d <= dur; d++ )
    for( int k = 1; k * d <= dur; k++ )
      res.push_back(std::make_pair(d, k));
  return res;
}

/* Appends one entry per event to subevents; returns the record count. */
int AppendSubevents(bool onlyValid)
{
  std::vector<SplitLimits> limits;
  int total = 0;
  if( onlyValid )
    limits = RequiredSplitLimits(instance);
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    const char *id = ZorEventId(e);
    std::vector<std::vector<std::string>> list;
    for( const std::pair<int, int> &dk :
      Pieces(e, onlyValid ? &limits[ei] : NULL) )
    {
      std::vector<std::string> rec;
      rec.push_back(subeventName(id, dk.first, dk.second));
      rec.push_back(id);
      rec.push_back(std::to_string(dk.first));
      for( int j = 0; j < ZorEventResourceCount(e); j++ )
        rec.push_back(ZorResourceTypeId(
          ZorEventResourceResourceType(ZorEventResource(e, j))));
      list.push_back(std::move(rec));
    }
    total += (int) list.size();
    subevents.push_back(std::move(list));
  }
  return total;
}

/* Appends one entry per event to subeventTimeStarts. */
void AppendTimeStarts(bool onlyValid)
{
  std::vector<SplitLimits> limits;
  int tcount = ZorInstanceTimeCount(instance);
  if( onlyValid )
    limits = RequiredSplitLimits(instance);
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    std::vector<std::vector<std::vector<std::string>>> list;
    for( const std::pair<int, int> &dk :
      Pieces(e, onlyValid ? &limits[ei] : NULL) )
    {
      std::vector<std::vector<std::string>> starts(tcount);
      for( int i = 0; i < tcount; i++ )
        for( int j = i; j >= 0 && j > i - dk.first; j-- )
          starts[i].push_back(ZorTimeId(ZorInstanceTime(instance, j)));
      list.push_back(std::move(starts));
    }
    subeventTimeStarts.push_back(std::move(list));
  }
}

} // namespace

int RecordDuration(const std::vector<std::string> &rec)
{
  /* The tables are built by the integer program itself, so a field that
     is not a whole positive number is a fault of ours, not of the input. */
  MAssert(rec.size() > 2, "subevent record %s has no duration",
    rec.empty() ? "(empty)" : rec[0].c_str());
  char *end;
  errno = 0;
  long d = strtol(rec[2].c_str(), &end, 10);
  MAssert(errno == 0 && end != rec[2].c_str() && *end == '\0' && d > 0 &&
      d <= INT_MAX,
    "subevent %s has the duration \"%s\"", rec[0].c_str(), rec[2].c_str());
  return (int) d;
}

void generateSubevents()
{
  int total = AppendSubevents(false);
  printf("#Subevents: %d\n", total);
  fflush(stdout);
}

void generateSubeventsTimeStarts()
{
  AppendTimeStarts(false);
}

void generateOnlyValidSubevents()
{
  int total = AppendSubevents(true);
  printf("Subevents: %d\n", total);
  fflush(stdout);
}

void generateOnlyValidSubeventsTimeStarts()
{
  AppendTimeStarts(true);
}

} // namespace ip
