/*
 * zor_parallel_solve.cpp - solving one instance, or every instance of an
 * archive, several times on several threads and keeping the cheapest.
 *
 * One zor_psolve_rec per call holds the work queue: per instance, how many
 * diversifiers have been handed out and the solutions kept so far, in
 * increasing order of cost.  Workers (the calling thread and up to
 * thread_count - 1 others) take diversifiers from the queue under the one
 * mutex, solve outside it, and rank their result under it again.  Since a
 * worker only stops when the queue is empty, a thread that cannot be
 * created simply leaves its share to the workers that run: every
 * diversifier is still solved, by the calling thread at worst.  Each
 * solver call gets its own copy of the options, deleted when it returns.
 */
#include <errno.h>
#include <pthread.h>
#include <stdlib.h>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

typedef struct zor_pinst_rec {
  ZOR_INSTANCE ins;       /* the instance solved                     */
  MArray(ZOR_SOLN) solns; /* kept, in increasing order of cost       */
  int made_count;         /* diversifiers handed out, the next one   */
} * ZOR_PINST;

typedef struct zor_psolve_rec {
  pthread_mutex_t mutex;     /* guards everything below that changes    */
  MArray(pthread_t) threads; /* the workers created, in creation order  */
  ZOR_ARCHIVE archive;       /* NULL when one instance is solved        */
  int thread_count;
  int make_solns;
  int keep_solns;
  zor_general_solver solver;
  ZOR_OPTIONS options; /* not owned; only read                    */
  int curr_instance;   /* where workers look for work first       */
  MArray(ZOR_PINST) pinsts;
} * ZOR_PSOLVE;

static ZOR_PINST PInstMake(ZOR_INSTANCE ins)
{
  ZOR_PINST res = (ZOR_PINST) malloc(sizeof(struct zor_pinst_rec));
  MAssert(res != NULL, "PInstMake: out of memory");
  res->ins = ins;
  MArrayInit(res->solns);
  res->made_count = 0;
  return res;
}

static ZOR_PSOLVE PSolveMake(ZOR_ARCHIVE archive, int thread_count,
  int make_solns, zor_general_solver solver, ZOR_OPTIONS options,
  int keep_solns)
{
  ZOR_PSOLVE res = (ZOR_PSOLVE) malloc(sizeof(struct zor_psolve_rec));
  MAssert(res != NULL, "PSolveMake: out of memory");
  MAssert(pthread_mutex_init(&res->mutex, NULL) == 0,
    "PSolveMake: cannot initialise the mutex");
  MArrayInit(res->threads);
  res->archive = archive;
  res->thread_count = thread_count;
  res->make_solns = make_solns;
  res->keep_solns = keep_solns;
  res->solver = solver;
  res->options = options;
  res->curr_instance = 0;
  MArrayInit(res->pinsts);
  return res;
}

/* frees the records; the kept solutions have left with the caller */
static void PSolveFree(ZOR_PSOLVE ps)
{
  ZOR_PINST pi;
  int i;
  MArrayForEach(ps->pinsts, pi, i)
  {
    MArrayFree(pi->solns);
    free(pi);
  }
  MArrayFree(ps->pinsts);
  MArrayFree(ps->threads);
  pthread_mutex_destroy(&ps->mutex);
  free(ps);
}

static void PSolveLock(ZOR_PSOLVE ps)
{
  MAssert(pthread_mutex_lock(&ps->mutex) == 0,
    "PSolveRun: cannot lock the mutex");
}

static void PSolveUnlock(ZOR_PSOLVE ps)
{
  MAssert(pthread_mutex_unlock(&ps->mutex) == 0,
    "PSolveRun: cannot unlock the mutex");
}

/* the worker: solve diversifiers until none is left to hand out */
static void *PSolveRun(void *arg)
{
  ZOR_PSOLVE ps = (ZOR_PSOLVE) arg;
  ZOR_PINST pi;
  ZOR_SOLN soln, res, other;
  ZOR_OPTIONS options_copy;
  zor_cost cost;
  int d, i, n;
  for( ;; )
  {
    /* take the next diversifier of the first instance that has one */
    PSolveLock(ps);
    n = MArraySize(ps->pinsts);
    while( ps->curr_instance < n &&
      MArrayGet(ps->pinsts, ps->curr_instance)->made_count >= ps->make_solns )
      ps->curr_instance++;
    if( ps->curr_instance >= n )
    {
      ps->curr_instance = n;
      PSolveUnlock(ps);
      return NULL;
    }
    pi = MArrayGet(ps->pinsts, ps->curr_instance);
    d = pi->made_count++;
    PSolveUnlock(ps);

    /* solve it, with a private copy of the options */
    soln = ZorSolnMake(pi->ins);
    ZorSolnSetDiversifier(soln, d);
    options_copy = ps->options != NULL ? ZorOptionsCopy(ps->options) : NULL;
    res = ps->solver(soln, options_copy);
    if( options_copy != NULL )
      ZorOptionsDelete(options_copy);

    /* rank the result: after every kept solution not dearer than it */
    PSolveLock(ps);
    cost = ZorSolnCost(res);
    MArrayForEach(pi->solns, other, i)
      if( ZorSolnCost(other) > cost )
        break;
    MArrayInsert(pi->solns, i, res);
    if( MArraySize(pi->solns) > ps->keep_solns )
      ZorSolnDelete(MArrayRemoveLast(pi->solns));
    PSolveUnlock(ps);
  }
}

/* runs the workers on ps: thread_count - 1 new threads and this one.  A
   thread that cannot start (no memory for its stack, or no more threads
   allowed) ends the run as a failed allocation does. */
static void PSolveRunAll(ZOR_PSOLVE ps)
{
  pthread_t th;
  int i, rc;
  PSolveLock(ps);
  for( i = 1; i < ps->thread_count; i++ )
  {
    rc = pthread_create(&th, NULL, &PSolveRun, (void *) ps);
    MAssert(rc != EAGAIN && rc != ENOMEM,
      "ZorInstanceParallelSolve: cannot start worker thread %d: out of memory",
      i);
    MAssert(rc == 0,
      "ZorInstanceParallelSolve: cannot start worker thread "
      "%d (error %d)",
      i, rc);
    MArrayAddLast(ps->threads, th);
  }
  PSolveUnlock(ps);
  PSolveRun((void *) ps);
  for( i = 0; i < MArraySize(ps->threads); i++ )
    MAssert(pthread_join(MArrayGet(ps->threads, i), NULL) == 0,
      "ZorInstanceParallelSolve: cannot join a worker thread");
}

ZOR_SOLN ZorInstanceParallelSolve(ZOR_INSTANCE ins, int thread_count,
  int make_solns, zor_general_solver solver, ZOR_OPTIONS options)
{
  ZOR_PSOLVE ps;
  ZOR_PINST pi;
  ZOR_SOLN res;
  MAssert(thread_count >= 1, "ZorInstanceParallelSolve: thread_count < 1");
  MAssert(make_solns >= 1, "ZorInstanceParallelSolve: make_solns < 1");
  ps = PSolveMake(NULL, thread_count, make_solns, solver, options, 1);
  MArrayAddLast(ps->pinsts, PInstMake(ins));
  PSolveRunAll(ps);
  MAssert(MArraySize(ps->pinsts) == 1,
    "ZorInstanceParallelSolve internal error 1");
  pi = MArrayFirst(ps->pinsts);
  MAssert(MArraySize(pi->solns) == 1,
    "ZorInstanceParallelSolve internal error 2");
  res = MArrayFirst(pi->solns);
  PSolveFree(ps);
  return res;
}

void ZorArchiveParallelSolve(ZOR_ARCHIVE archive, int thread_count,
  int make_solns, zor_general_solver solver, ZOR_OPTIONS options,
  int keep_solns, ZOR_SOLN_GROUP soln_group)
{
  ZOR_PSOLVE ps;
  ZOR_PINST pi;
  ZOR_SOLN soln;
  int i, j;
  MAssert(thread_count >= 1, "ZorArchiveParallelSolve: thread_count < 1");
  MAssert(make_solns >= keep_solns,
    "ZorArchiveParallelSolve: make_solns < keep_solns");
  ps =
    PSolveMake(archive, thread_count, make_solns, solver, options, keep_solns);
  for( i = 0; i < ZorArchiveInstanceCount(archive); i++ )
    MArrayAddLast(ps->pinsts, PInstMake(ZorArchiveInstance(archive, i)));
  PSolveRunAll(ps);
  if( soln_group != NULL )
    MArrayForEach(ps->pinsts, pi, i)
      MArrayForEach(pi->solns, soln, j)
        ZorSolnGroupAddSoln(soln_group, soln);
  PSolveFree(ps);
}
