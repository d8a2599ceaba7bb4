/*
 * ip_cluster_busy_times_cut.cpp - a cut for the linear relaxation: a
 * resource that works W times is busy on at least W/T days, T the number
 * of times of the longest day.
 *
 * The relaxation lets the busy indicators p(r,g) of a cluster busy times
 * constraint take fractions as small as the rows allow, so that a
 * minimum on busy days costs next to nothing; the cut asks the p of the
 * constraint's time groups to add up to at least the days r's work needs.
 * That holds only when those groups are days that together hold every
 * time: a constraint over some of the days, or over other groups, may ask
 * for fewer busy groups than any timetable has, so it gets no cut.  The
 * work counted is the work r cannot avoid: its preassigned slots.  An
 * open slot r may fill can be filled by another resource, so counting it
 * could demand more days than a timetable has.
 */
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unordered_map>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* The number of times of the longest Day time group, 0 when there is
   none or every one is empty. */
float LongestDay()
{
  float longest = 0.0f;
  for( int gi = 0; gi < ZorInstanceTimeGroupCount(instance); gi++ )
  {
    ZOR_TIME_GROUP g = ZorInstanceTimeGroup(instance, gi);
    if( ZorTimeGroupKind(g) == ZOR_TIME_GROUP_KIND_DAY &&
      (float) ZorTimeGroupTimeCount(g) > longest )
      longest = (float) ZorTimeGroupTimeCount(g);
  }
  return longest;
}

/* True when every time group of cc is a Day and together they hold every
   time of the instance: only then is a resource's work spread over them. */
bool DaysCoverInstance(ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT cc)
{
  std::vector<bool> covered(ZorInstanceTimeCount(instance), false);
  for( int gi = 0; gi < ZorClusterBusyTimesConstraintTimeGroupCount(cc); gi++ )
  {
    ZOR_TIME_GROUP g = ZorClusterBusyTimesConstraintTimeGroup(cc, gi);
    if( ZorTimeGroupKind(g) != ZOR_TIME_GROUP_KIND_DAY )
      return false;
    for( int i = 0; i < ZorTimeGroupTimeCount(g); i++ )
      covered[ZorTimeIndex(ZorTimeGroupTime(g, i))] = true;
  }
  for( bool b : covered )
    if( !b )
      return false;
  return true;
}

/* The work terms of a resource: per w variable of a slot preassigned that
   resource, the subevent's name and duration. */
struct WorkTerm {
  std::string subevent;
  double duration;
};
typedef std::unordered_map<std::string, std::vector<WorkTerm>> WorkTerms;

/* Whether event eventId has a slot of key whose preassigned resource is
   rId.  No two slots of one key can take one resource, so this is the
   slot of the w variable (subevent, key, rId). */
bool PreassignedSlot(const std::string &eventId, const std::string &key,
  const std::string &rId)
{
  ZOR_EVENT e = NULL;
  if( !ZorInstanceRetrieveEvent(instance, eventId.c_str(), &e) )
    return false;
  for( int j = 0; j < ZorEventResourceCount(e); j++ )
  {
    ZOR_EVENT_RESOURCE er = ZorEventResource(e, j);
    ZOR_RESOURCE pr = ZorEventResourcePreassignedResource(er);
    if( pr != NULL && rId == ZorResourceId(pr) && eventResourceKey(er) == key )
      return true;
  }
  return false;
}

/* The work terms of every resource, read from the names of the model's w
   variables: "w(" subevent "," key "," resource ")", the subevent being
   event Id "|" duration "|" serial. */
WorkTerms GatherWorkTerms()
{
  WorkTerms res;
  for( const mip::Var &wv : w )
  {
    std::string name = wv.get(mip::StringAttr::VarName);
    std::vector<std::string> pieces = nameFields(name);
    if( pieces.size() < 3 )
      continue;
    std::vector<std::string> sub = nameParts(pieces[0]);
    if( sub.size() < 3 || !PreassignedSlot(sub[0], pieces[1], pieces[2]) )
      continue;
    res[pieces[2]].push_back({pieces[0], strtod(sub[1].c_str(), NULL)});
  }
  return res;
}

/* The busy indicators of r over cc's time groups. */
mip::LinExpr BusyGroups(mip::Model *model, ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT cc,
  const char *rId)
{
  mip::LinExpr sum;
  for( int gi = 0; gi < ZorClusterBusyTimesConstraintTimeGroupCount(cc); gi++ )
    sum.addTerm(1.0,
      model->getVarByName(varName("p",
        {rId,
          ZorTimeGroupId(ZorClusterBusyTimesConstraintTimeGroup(cc, gi))})));
  return sum;
}

/* The summed durations of the events, once per slot preassigned r. */
float PreassignedDuration(const char *rId)
{
  float res = 0.0f;
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    for( int j = 0; j < ZorEventResourceCount(e); j++ )
    {
      ZOR_RESOURCE pr =
        ZorEventResourcePreassignedResource(ZorEventResource(e, j));
      if( pr != NULL && strcmp(ZorResourceId(pr), rId) == 0 )
        res += (float) ZorEventDuration(e);
    }
  }
  return res;
}

/* The cut rows of every cluster busy times constraint that the phase
   prices (everyPhase: of every one), for every resource, or for the
   resource of Id *only alone. */
void CutRows(mip::Model *model, const std::string *only, bool everyPhase)
{
  bool haveTerms = false;
  WorkTerms terms;
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( strcmp(ZorConstraintTagShow(ZorConstraintTag(c)),
          "ClusterBusyTimesConstraint") != 0 )
      continue;
    bool required = ZorConstraintRequired(c);
    if( !everyPhase && required != (config.isFeasible == 0) )
      continue;

    /* with no day holding a time there is no day length to divide by */
    float T = LongestDay();
    if( T == 0.0f )
    {
      printf("Skipping cluster busy times cut: could not identify number "
             "of times per day (TimeGroups related to Days are absent).\n");
      fflush(stdout);
      return;
    }
    ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT cc = ZorToClusterBusyTimesConstraint(c);
    if( !DaysCoverInstance(cc) )
      continue;
    const char *cId = ZorConstraintId(c);
    if( !haveTerms )
    {
      terms = GatherWorkTerms();
      haveTerms = true;
    }

    for( int gi = 0; gi < ZorClusterBusyTimesConstraintResourceGroupCount(cc);
         gi++ )
    {
      ZOR_RESOURCE_GROUP rg =
        ZorClusterBusyTimesConstraintResourceGroup(cc, gi);
      for( int i = 0; i < ZorResourceGroupResourceCount(rg); i++ )
      {
        const char *rId = ZorResourceId(ZorResourceGroupResource(rg, i));
        if( only != NULL && *only != rId )
          continue;
        mip::LinExpr busy = BusyGroups(model, cc, rId);
        mip::LinExpr work;
        auto it = terms.find(rId);
        if( it != terms.end() )
          for( const WorkTerm &t : it->second )
            work.addTerm(t.duration / (double) T,
              model->getVarByName(varName("u", {t.subevent})));
        clusterBusyTimesCut.push_back(model->addConstr(busy >= work,
          varName("clusterBusyTimesCut", {cId, rId})));
      }
    }
    for( int i = 0; i < ZorClusterBusyTimesConstraintResourceCount(cc); i++ )
    {
      const char *rId =
        ZorResourceId(ZorClusterBusyTimesConstraintResource(cc, i));
      if( only != NULL && *only != rId )
        continue;
      mip::LinExpr busy = BusyGroups(model, cc, rId);
      float days = ceilf(PreassignedDuration(rId) / T);
      clusterBusyTimesCut.push_back(
        model->addConstr(busy >= mip::LinExpr((double) days),
          varName("clusterBusyTimesCut", {cId, rId})));
    }
  }
}

} // namespace

void clusterBusyTimesCutConstr(mip::Model *model)
{
  if( config.hasClusterBusyTimes == 0 )
    return;
  CutRows(model, NULL, false);
}

void clusterBusyTimesCutConstrP(mip::Model *model, std::string resourceId)
{
  CutRows(model, &resourceId, true);
}

} // namespace ip
