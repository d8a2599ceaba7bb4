/*
 * fuzz_cost.cpp - libFuzzer target: the input is a whole archive, whose
 * first instance is given a solution that is then costed by its monitors.
 *
 * The archive is read from memory by the reader the program uses
 * (ZorArchiveRead, resource partitions inferred, invalid solutions kept).
 * The solution is a copy of the archive's first loadable solution of the
 * first instance, or else a new one whose meets go to times and whose
 * tasks go to resources by a fixed rule (meet i to time i modulo the
 * number of times, each task to the first resource of its domain), so
 * that every monitor sees deviations.  Its cost must have no negative
 * half (a half that wrapped), a copy of it must cost the same, and so must
 * the solution once every assignment made here is undone and made again.
 * The sanitizers catch any arithmetic that overflows on the way.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz/fuzz_sweep.h"
#include "zor/zor.h"

namespace {

void Fail(const char *what, zor_cost c1, zor_cost c2)
{
  fprintf(stderr, "fuzz_cost: %s: (%d, %d) against (%d, %d)\n", what,
    ZorHardCost(c1), ZorSoftCost(c1), ZorHardCost(c2), ZorSoftCost(c2));
  abort();
}

bool Read(const uint8_t *data, size_t size, ZOR_ARCHIVE *archive)
{
  YatErrorRecord ke = NULL;
  FILE *fp = fmemopen((void *) data, size, "r");
  if( fp == NULL )
    abort();
  bool res = ZorArchiveRead(fp, archive, &ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  return res;
}

/* the archive's first solution of ins that has meets to copy */
ZOR_SOLN FirstLoadable(ZOR_ARCHIVE archive, ZOR_INSTANCE ins)
{
  for( int i = 0; i < ZorArchiveSolnGroupCount(archive); i++ )
  {
    ZOR_SOLN_GROUP sg = ZorArchiveSolnGroup(archive, i);
    for( int j = 0; j < ZorSolnGroupSolnCount(sg); j++ )
    {
      ZOR_SOLN s = ZorSolnGroupSoln(sg, j);
      if( ZorSolnInstance(s) == ins && !ZorSolnIsInvalid(s) &&
        !ZorSolnIsPlaceholder(s) )
        return s;
    }
  }
  return NULL;
}

/* assigns the unassigned meets and tasks of soln by the fixed rule */
void AssignByRule(ZOR_SOLN soln)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  int times = ZorInstanceTimeCount(ins);
  for( int i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    ZOR_MEET meet = ZorSolnMeet(soln, i);
    if( times > 0 && ZorMeetAsstTime(meet) == NULL )
      ZorMeetAssignTime(meet, ZorInstanceTime(ins, i % times));
    for( int j = 0; j < ZorMeetTaskCount(meet); j++ )
    {
      ZOR_TASK task = ZorMeetTask(meet, j);
      ZOR_RESOURCE_GROUP rg = ZorTaskDomain(task);
      if( ZorTaskAsstResource(task) == NULL && rg != NULL &&
        ZorResourceGroupResourceCount(rg) > 0 )
        ZorTaskAssignResource(task, ZorResourceGroupResource(rg, 0));
    }
  }
}

/* undoes every time and resource assignment of soln */
void UnassignAll(ZOR_SOLN soln)
{
  for( int i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    ZOR_MEET meet = ZorSolnMeet(soln, i);
    for( int j = 0; j < ZorMeetTaskCount(meet); j++ )
    {
      ZOR_TASK task = ZorMeetTask(meet, j);
      if( ZorTaskAsstResource(task) != NULL &&
        ZorTaskUnAssignResourceCheck(task) )
        ZorTaskUnAssignResource(task);
    }
    if( ZorMeetAsstTime(meet) != NULL && ZorMeetUnAssignTimeCheck(meet) )
      ZorMeetUnAssignTime(meet);
  }
}

void Check(zor_cost cost)
{
  if( ZorHardCost(cost) < 0 || ZorSoftCost(cost) < 0 )
    Fail("a negative half", cost, 0);
}

void Run(const uint8_t *data, size_t size)
{
  ZOR_ARCHIVE archive = NULL;
  if( !Read(data, size, &archive) || ZorArchiveInstanceCount(archive) == 0 )
    return;
  ZOR_INSTANCE ins = ZorArchiveInstance(archive, 0);
  ZOR_SOLN loaded = FirstLoadable(archive, ins);
  ZOR_SOLN soln = loaded != NULL ? ZorSolnCopy(loaded) : ZorSolnMake(ins);
  if( loaded == NULL )
    AssignByRule(soln);
  zor_cost cost = ZorSolnCost(soln);
  Check(cost);
  if( loaded != NULL && ZorSolnCost(loaded) != cost )
    Fail("the copy of the loaded solution costs otherwise", ZorSolnCost(loaded),
      cost);

  ZOR_SOLN copy = ZorSolnCopy(soln);
  if( ZorSolnCost(copy) != cost )
    Fail("a copy costs otherwise", ZorSolnCost(copy), cost);
  ZorSolnDelete(copy);

  if( loaded == NULL )
  {
    /* the monitors must follow the changes back and forth exactly */
    UnassignAll(soln);
    Check(ZorSolnCost(soln));
    AssignByRule(soln);
    if( ZorSolnCost(soln) != cost )
      Fail("assigned again, the solution costs otherwise", ZorSolnCost(soln),
        cost);
  }
  ZorSolnDelete(soln);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  zor_fuzz::SweepInit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  zor_fuzz::SweepBegin();
  Run(data, size);
  zor_fuzz::SweepEnd();
  return 0;
}
