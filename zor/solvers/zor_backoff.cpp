/*
 * zor_backoff.cpp - rationing an expensive, often fruitless operation.
 *
 * The caller asks at each opportunity whether to take it and, when it
 * takes it, reports whether the attempt succeeded.  An exponential
 * backoff declines 1, 2, 4, ... opportunities after 1, 2, 3, ...
 * failures in a row, and accepts every opportunity again after a success;
 * the none type accepts every opportunity.
 */
#include <stdio.h>
#include <stdlib.h>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

struct zor_backoff_rec {
  zor_backoff_type type;
  int declined_since_accept; /* C: declined since the last acceptance */
  int decline_limit;         /* M: the current decline limit */
  bool result_expected;
  int successes;
  int failures;
  int declines;
};

ZOR_BACKOFF ZorBackoffBegin(zor_backoff_type type)
{
  ZOR_BACKOFF bk = (ZOR_BACKOFF) calloc(1, sizeof(struct zor_backoff_rec));
  MAssert(bk != NULL, "ZorBackoffBegin: out of memory");
  bk->type = type;
  return bk;
}

bool ZorBackoffAcceptOpportunity(ZOR_BACKOFF bk)
{
  MAssert(!bk->result_expected,
    "ZorBackoffAcceptOpportunity calledwhen ZorBackoffResult expected");
  switch( bk->type )
  {
    case ZOR_BACKOFF_NONE:

      break;

    case ZOR_BACKOFF_EXPONENTIAL:

      if( bk->declined_since_accept < bk->decline_limit )
      {
        bk->declined_since_accept++;
        bk->declines++;
        return false;
      }
      bk->declined_since_accept = 0;
      break;

    default:

      MAssert(false, "ZorBackoffAcceptOpportunity: invalid backoff_type");
  }
  bk->result_expected = true;
  return true;
}

/* the largest limit that may still be doubled: 2^30 - 1 */
#define ZOR_BACKOFF_MAX_DOUBLING ((1 << 30) - 1)

void ZorBackoffResult(ZOR_BACKOFF bk, bool success)
{
  MAssert(bk->result_expected, "ZorBackoffResult called out of order");
  switch( bk->type )
  {
    case ZOR_BACKOFF_NONE:

      if( success )
        bk->successes++;
      else
        bk->failures++;
      break;

    case ZOR_BACKOFF_EXPONENTIAL:

      if( success )
      {
        bk->successes++;
        bk->decline_limit = 0;
      }
      else
      {
        bk->failures++;
        if( bk->decline_limit == 0 )
          bk->decline_limit = 1;
        else if( bk->decline_limit <= ZOR_BACKOFF_MAX_DOUBLING )
          bk->decline_limit *= 2;
      }
      break;

    default:

      MAssert(false, "ZorBackoffResult: invalid backoff_type");
  }
  bk->result_expected = false;
}

void ZorBackoffEnd(ZOR_BACKOFF bk)
{
  MAssert(!bk->result_expected,
    "ZorBackoffEnd calledwhen ZorBackoffResult expected");
  free(bk);
}

const char *ZorBackoffShowNextDecision(ZOR_BACKOFF bk)
{
  switch( bk->type )
  {
    case ZOR_BACKOFF_NONE:

      return "ACCEPT";

    case ZOR_BACKOFF_EXPONENTIAL:

      return bk->declined_since_accept < bk->decline_limit ? "DECLINE" :
                                                             "ACCEPT";

    default:

      MAssert(false, "ZorBackoffShowNextDecision: invalid backoff_type");
      return NULL;
  }
}

void ZorBackoffDebug(ZOR_BACKOFF bk, int verbosity, int indent, FILE *fp)
{
  if( verbosity != 1 && indent >= 0 )
  {
    fprintf(fp, "%*s[ %d opportunities ", indent, "",
      bk->successes + bk->failures + bk->declines);
    fprintf(fp, "(%d successful, %d failed, %d declined) ]\n", bk->successes,
      bk->failures, bk->declines);
    return;
  }
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  switch( bk->type )
  {
    case ZOR_BACKOFF_NONE:

      fprintf(fp, "[NONE%s]", bk->result_expected ? "!" : "");
      break;

    case ZOR_BACKOFF_EXPONENTIAL:

      fprintf(fp, "[C%dM%d%s]", bk->declined_since_accept, bk->decline_limit,
        bk->result_expected ? "!" : "");
      break;

    default:

      MAssert(false, "ZorBackoffDebug: invalid backoff_type");
  }
  if( indent >= 0 )
    fprintf(fp, "\n");
}

/* One line of the self-test: a letter for each accepted opportunity (the
   result reported), a dot for each declined one, then the summary. */
static void ZorBackoffSingleTest(zor_backoff_type type, const bool *results,
  int count, FILE *fp)
{
  ZOR_BACKOFF bk = ZorBackoffBegin(type);
  int i = 0;
  fprintf(fp, "    ");
  while( i < count )
  {
    if( ZorBackoffAcceptOpportunity(bk) )
    {
      fprintf(fp, "%s", results[i] ? "S" : "F");
      ZorBackoffResult(bk, results[i]);
      i++;
    }
    else
      fprintf(fp, ".");
  }
  fprintf(fp, "\n");
  ZorBackoffDebug(bk, 2, 6, fp);
  ZorBackoffEnd(bk);
}

void ZorBackoffTest(FILE *fp)
{
  static const bool first[] = {true, true, true, false, false, true};
  static const bool second[] = {false, true, false, false, false, false, false,
    true};
  fprintf(fp, "[ ZorBackoffTest()\n");
  fprintf(fp, "  ZOR_BACKOFF_EXPONENTIAL:\n");
  ZorBackoffSingleTest(ZOR_BACKOFF_EXPONENTIAL, first, 6, fp);
  ZorBackoffSingleTest(ZOR_BACKOFF_EXPONENTIAL, second, 8, fp);
  fprintf(fp, "  ZOR_BACKOFF_NONE:\n");
  ZorBackoffSingleTest(ZOR_BACKOFF_NONE, first, 6, fp);
  ZorBackoffSingleTest(ZOR_BACKOFF_NONE, second, 8, fp);
  fprintf(fp, "]\n");
}
