/*
 * zor_event_resource_in_soln.cpp - the solution's record of one event
 * resource: the solution's tasks of that event resource, kept up to date
 * by the task kernel. The event's record owns it.
 *
 * The record is also the hub through which task changes reach the event
 * resource's monitors. Those monitors attach to it through the monitor
 * dispatch, which comes with the event-resource monitors; until then no
 * monitor is attached and the notifications below have nobody to tell.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"

struct zor_event_resource_in_soln_rec {
  ZOR_EVENT_IN_SOLN event_in_soln;
  ZOR_EVENT_RESOURCE event_resource;
  MArray(ZOR_TASK) tasks;                     /* in order of arrival       */
  ZOR_EVENT_RESOURCE_IN_SOLN copy;
};

ZOR_EVENT_RESOURCE_IN_SOLN ZorEventResourceInSolnMake(ZOR_EVENT_IN_SOLN es,
  ZOR_EVENT_RESOURCE er)
{
  ZOR_EVENT_RESOURCE_IN_SOLN ers =
    (ZOR_EVENT_RESOURCE_IN_SOLN) malloc(sizeof(*ers));
  MAssert(ers != NULL, "ZorEventResourceInSolnMake: out of memory");
  ers->event_in_soln = es;
  ers->event_resource = er;
  MArrayInit(ers->tasks);
  ers->copy = NULL;
  return ers;
}

void ZorEventResourceInSolnDelete(ZOR_EVENT_RESOURCE_IN_SOLN ers)
{
  MAssert(MArraySize(ers->tasks) == 0,
    "ZorEventResourceInSolnDelete internal error");
  MArrayFree(ers->tasks);
  free(ers);
}

/*****************************************************************************/
/*                                                                           */
/*  Queries                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_EVENT_IN_SOLN ZorEventResourceInSolnEventInSoln(
  ZOR_EVENT_RESOURCE_IN_SOLN ers)
{
  return ers->event_in_soln;
}

ZOR_EVENT_RESOURCE ZorEventResourceInSolnEventResource(
  ZOR_EVENT_RESOURCE_IN_SOLN ers)
{
  return ers->event_resource;
}

int ZorEventResourceInSolnTaskCount(ZOR_EVENT_RESOURCE_IN_SOLN ers)
{
  return MArraySize(ers->tasks);
}

ZOR_TASK ZorEventResourceInSolnTask(ZOR_EVENT_RESOURCE_IN_SOLN ers, int i)
{
  return MArrayGet(ers->tasks, i);
}

static ZOR_EVENT_RESOURCE_IN_SOLN ZorSolnEventResourceInSoln(ZOR_SOLN soln,
  ZOR_EVENT_RESOURCE er)
{
  ZOR_EVENT_IN_SOLN es =
    ZorSolnEventInSoln(soln, ZorEventIndex(ZorEventResourceEvent(er)));
  return ZorEventInSolnEventResourceInSoln(es, ZorEventResourceEventIndex(er));
}

int ZorEventResourceTaskCount(ZOR_SOLN soln, ZOR_EVENT_RESOURCE er)
{
  return MArraySize(ZorSolnEventResourceInSoln(soln, er)->tasks);
}

ZOR_TASK ZorEventResourceTask(ZOR_SOLN soln, ZOR_EVENT_RESOURCE er, int i)
{
  return MArrayGet(ZorSolnEventResourceInSoln(soln, er)->tasks, i);
}

void ZorEventResourceInSolnDebug(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  int verbosity, int indent, FILE *fp)
{
  ZOR_EVENT_RESOURCE er = ers->event_resource;  ZOR_RESOURCE_TYPE rt;
  ZOR_EVENT e;  const char *role;  int i;
  if (verbosity <= 0)
    return;
  if (indent < 0) {
    rt = ZorEventResourceResourceType(er);
    if (rt != NULL && ZorResourceTypeId(rt) != NULL)
      fprintf(fp, "%s:", ZorResourceTypeId(rt));
    e = ZorEventResourceEvent(er);
    role = ZorEventResourceRole(er);
    fprintf(fp, "%s:%s", ZorEventId(e) != NULL ? ZorEventId(e) : "-",
      role != NULL ? role : "~");
  }
  else {
    fprintf(fp, "%*s[ Event Resource In Soln\n", indent, "");
    for (i = 0; i < MArraySize(ers->tasks); i++)
      fprintf(fp, "%*s  soln_resource\n", indent, "");
    fprintf(fp, "%*s]\n", indent, "");
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Task events                                                              */
/*                                                                           */
/*****************************************************************************/

void ZorEventResourceInSolnAddTask(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_TASK task)
{
  MArrayAddLast(ers->tasks, task);
}

void ZorEventResourceInSolnDeleteTask(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_TASK task)
{
  int pos;
  MAssert(MArrayContains(ers->tasks, task, &pos),
    "ZorEventResourceInSolnDeleteTask internal error");
  MArrayRemoveFast(ers->tasks, pos);
}

void ZorEventResourceInSolnSplitTask(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_TASK task, ZOR_TASK new_task)
{
  MArrayAddLast(ers->tasks, new_task);
}

void ZorEventResourceInSolnMergeTask(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_TASK task, ZOR_TASK other)
{
  int pos;
  MAssert(MArrayContains(ers->tasks, other, &pos),
    "ZorEventResourceInSolnMergeTask internal error");
  MArrayRemoveFast(ers->tasks, pos);
}

void ZorEventResourceInSolnAssignResource(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_TASK task, ZOR_RESOURCE r)
{
  /* only the attached monitors care (see the head of this file) */
}

void ZorEventResourceInSolnUnAssignResource(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_TASK task, ZOR_RESOURCE r)
{
  /* only the attached monitors care (see the head of this file) */
}

void ZorEventResourceInSolnTaskAssignFix(ZOR_EVENT_RESOURCE_IN_SOLN ers)
{
  /* only the attached avoid split assignments monitors care */
}

void ZorEventResourceInSolnTaskAssignUnFix(ZOR_EVENT_RESOURCE_IN_SOLN ers)
{
  /* only the avoid split assignments monitors care */
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_EVENT_RESOURCE_IN_SOLN ZorEventResourceInSolnCopyPhase1(
  ZOR_EVENT_RESOURCE_IN_SOLN ers)
{
  ZOR_EVENT_RESOURCE_IN_SOLN copy;  ZOR_TASK task;  int i;
  if (ers->copy != NULL)
    return ers->copy;
  copy = (ZOR_EVENT_RESOURCE_IN_SOLN) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorEventResourceInSolnCopyPhase1: out of memory");
  ers->copy = copy;
  MArrayInit(copy->tasks);
  copy->event_in_soln = ZorEventInSolnCopyPhase1(ers->event_in_soln);
  copy->event_resource = ers->event_resource;
  MArrayForEach(ers->tasks, task, i)
    MArrayAddLast(copy->tasks, ZorTaskCopyPhase1(task));
  copy->copy = NULL;
  return copy;
}

void ZorEventResourceInSolnCopyPhase2(ZOR_EVENT_RESOURCE_IN_SOLN ers)
{
  ers->copy = NULL;
}
