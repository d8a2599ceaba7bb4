/*
 * zor_runarounds.cpp - wrapping child nodes whose children need more time
 * than they have in runaround nodes.  A candidate and some partners with
 * the same partition resources move below one new node, built like a
 * frequent child node of the same total duration or from their own meets;
 * the trial stands when the runaround solver succeeds without raising the
 * solution's cost, and is undone completely otherwise.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

/* ==== Node templates ===================================================== */

struct zor_node_template_rec {
  // Starts at 1 for the node whose meets built the template; ZorTemplateTableAddNode raises it
  // once for each later child node with an equal template, and keeps each list ordered by it.
  int frequency; /* child nodes with this template */
  // Sum of the durations of the meets added by ZorNodeTemplateAddNode, which can come from several
  // nodes when a trial builds a template from a candidate and its partners.
  int total_duration;
  // These are the handles of the added nodes' own meets; ZorNodeTemplateDelete frees only the
  // array, so the meets stay with their nodes.
  MArray(ZOR_MEET) meets; /* by decreasing duration */
};

// In the template table, the entry at index d holds the templates of child nodes of duration d,
// most frequent first.
typedef MArray(ZOR_NODE_TEMPLATE) ZOR_TEMPLATE_LIST;

ZOR_NODE_TEMPLATE ZorNodeTemplateMake(void)
{
  ZOR_NODE_TEMPLATE res = (ZOR_NODE_TEMPLATE) calloc(1, sizeof(*res));
  MAssert(res != NULL, "ZorNodeTemplateMake: out of memory");
  res->frequency = 1;
  res->total_duration = 0;
  MArrayInit(res->meets);
  return res;
}

void ZorNodeTemplateDelete(ZOR_NODE_TEMPLATE nt)
{
  MArrayFree(nt->meets);
  free(nt);
}

/* node's meets, each inserted after every meet of equal or greater
   duration */
void ZorNodeTemplateAddNode(ZOR_NODE_TEMPLATE nt, ZOR_NODE node)
{
  ZOR_MEET meet;
  int i, pos;
  for( i = 0; i < ZorNodeMeetCount(node); i++ )
  {
    meet = ZorNodeMeet(node, i);
    // The scan stops at the first strictly shorter meet, so meets of equal duration keep their
    // arrival order: with durations 3, 2, 2 held, a new meet of duration 2 goes in at position 3.
    for( pos = 0; pos < MArraySize(nt->meets); pos++ )
      if( ZorMeetDuration(MArrayGet(nt->meets, pos)) < ZorMeetDuration(meet) )
        break;
    MArrayInsert(nt->meets, pos, meet);
    nt->total_duration += ZorMeetDuration(meet);
  }
}

// A missing domain matches only another missing one; two present domains are compared as time
// groups.
static bool ZorDomainEqual(ZOR_TIME_GROUP tg1, ZOR_TIME_GROUP tg2)
{
  if( tg1 == NULL || tg2 == NULL )
    return tg1 == tg2;
  return ZorTimeGroupEqual(tg1, tg2);
}

// Meets are compared position by position on duration and domain, so among meets of equal duration
// the order in which they were added counts; equal total durations follow from equal meets.
static bool ZorNodeTemplateEqual(ZOR_NODE_TEMPLATE nt1, ZOR_NODE_TEMPLATE nt2)
{
  ZOR_MEET m1, m2;
  int i;
  if( MArraySize(nt1->meets) != MArraySize(nt2->meets) )
    return false;
  for( i = 0; i < MArraySize(nt1->meets); i++ )
  {
    m1 = MArrayGet(nt1->meets, i);
    m2 = MArrayGet(nt2->meets, i);
    if( ZorMeetDuration(m1) != ZorMeetDuration(m2) ||
      !ZorDomainEqual(ZorMeetDomain(m1), ZorMeetDomain(m2)) )
      return false;
  }
  return true;
}

// Each of from_meet's meet bounds is added to meet, and any refusal stops the program through the
// assertion.
void ZorMeetCopyDomain(ZOR_MEET meet, ZOR_MEET from_meet)
{
  int i;
  for( i = 0; i < ZorMeetMeetBoundCount(from_meet); i++ )
    MAssert(ZorMeetAddMeetBound(meet, ZorMeetMeetBound(from_meet, i)),
      "ZorMeetCopyDomain internal error");
}

// The node is new, with no parent and no children, and holds one fresh meet for each template
// meet, in the template's order of decreasing duration; placing it in the tree is left to the
// caller.
ZOR_NODE ZorNodeMakeFromTemplate(ZOR_NODE_TEMPLATE nt, ZOR_SOLN soln)
{
  ZOR_NODE res;
  ZOR_MEET tmeet, meet;
  int i;
  res = ZorNodeMake(soln);
  for( i = 0; i < MArraySize(nt->meets); i++ )
  {
    tmeet = MArrayGet(nt->meets, i);
    meet = ZorMeetMake(soln, ZorMeetDuration(tmeet), NULL);
    ZorMeetCopyDomain(meet, tmeet);
    MAssert(ZorNodeAddMeet(res, meet),
      "ZorNodeMakeFromTemplate internal error 2");
  }
  return res;
}

// Prints nothing unless verbosity is at least 1 and indent is not negative; a meet without a
// domain shows as auto.
void ZorNodeTemplateDebug(ZOR_NODE_TEMPLATE nt, int verbosity, int indent,
  FILE *fp)
{
  ZOR_MEET meet;
  int i;
  if( verbosity < 1 || indent < 0 )
    return;
  fprintf(fp, "%*s[ Node Template (freq %d): ", indent, "", nt->frequency);
  for( i = 0; i < MArraySize(nt->meets); i++ )
  {
    meet = MArrayGet(nt->meets, i);
    if( i > 0 )
      fprintf(fp, ", ");
    fprintf(fp, "%d ", ZorMeetDuration(meet));
    if( ZorMeetDomain(meet) != NULL )
      ZorTimeGroupDebug(ZorMeetDomain(meet), 1, -1, fp);
    else
      fprintf(fp, "auto");
  }
  fprintf(fp, " ]\n");
}

/* the list of templates of total duration d, made on demand */
static ZOR_TEMPLATE_LIST *ZorTemplateTableList(
  MArray(ZOR_TEMPLATE_LIST) & table, int d)
{
  // MArrayFill grows the table with empty lists up to index d; the returned pointer points into
  // the table, so it holds only until the table is next grown.
  ZOR_TEMPLATE_LIST empty;
  MArrayInit(empty);
  MArrayFill(table, d + 1, empty);
  return &MArrayGet(table, d);
}

/* node's template entered into the table */
static void ZorTemplateTableAddNode(MArray(ZOR_TEMPLATE_LIST) & table,
  ZOR_NODE node)
{
  ZOR_NODE_TEMPLATE nt, other;
  ZOR_TEMPLATE_LIST *list;
  int i;
  nt = ZorNodeTemplateMake();
  ZorNodeTemplateAddNode(nt, node);
  // The list is chosen by the node's duration, the index ZorTryRunarounds later uses for a trial's
  // total duration d.
  list = ZorTemplateTableList(table, ZorNodeDuration(node));
  for( i = 0; i < MArraySize(*list); i++ )
  {
    other = MArrayGet(*list, i);
    if( ZorNodeTemplateEqual(other, nt) )
    {
      other->frequency++;
      // After an increment the matching template moves up past each neighbour of strictly lower
      // frequency: frequencies 3, 2, 2 with the last raised to 3 become 3, 3, 2, the earlier 3
      // staying first.
      while( i > 0 && MArrayGet(*list, i - 1)->frequency < other->frequency )
      {
        MArrayPut(*list, i, MArrayGet(*list, i - 1));
        i--;
      }
      MArrayPut(*list, i, other);
      // The fresh template was only needed for the comparison.
      ZorNodeTemplateDelete(nt);
      return;
    }
  }
  // A new template has frequency 1, the lowest any entry can hold, so adding it last keeps the
  // order.
  MArrayAddLast(*list, nt);
}

// Frees every template in every list, then the lists and the table; the meets the templates refer
// to are untouched.
static void ZorTemplateTableFree(MArray(ZOR_TEMPLATE_LIST) & table)
{
  int i, j;
  for( i = 0; i < MArraySize(table); i++ )
  {
    for( j = 0; j < MArraySize(MArrayGet(table, i)); j++ )
      ZorNodeTemplateDelete(MArrayGet(MArrayGet(table, i), j));
    MArrayFree(MArrayGet(table, i));
  }
  MArrayFree(table);
}

/* ==== Minimum runaround duration ========================================= */

void ZorReset(ZOR_NODE node, int meet_count)
{
  // Times are unassigned before meets beyond the first meet_count are deleted, newest first;
  // ZorMinimumRunaroundDuration uses this to drop the copies it added.
  ZorNodeUnAssignTimes(node);
  while( ZorNodeMeetCount(node) > meet_count )
    ZorMeetDelete(ZorNodeMeet(node, ZorNodeMeetCount(node) - 1));
}

// Runs solver on node; after a failure, or a success that raised the solution's cost, adds another
// copy of each of the node's first m0 meets and tries again. At the first success without a cost
// rise, *durn receives the node's duration at that point: original meets of durations 2 and 2 that
// fail once are retried as 2, 2, 2, 2. The node always ends with its m0 meets and no time
// assignments.
bool ZorMinimumRunaroundDuration(ZOR_NODE node, zor_node_time_solver solver,
  ZOR_OPTIONS options, int *durn)
{
  ZOR_SOLN soln = ZorNodeSoln(node);
  ZOR_MEET meet, copy;
  zor_cost c0;
  int m0, attempt, i;
  bool res = false;
  ZorNodeUnAssignTimes(node);
  m0 = ZorNodeMeetCount(node);
  c0 = ZorSolnCost(soln);
  *durn = 0;
  // There are at most ZorNodeChildCount(node) + 1 attempts, the first with the original meets
  // only; if all fail, *durn stays 0 and false is returned.
  for( attempt = 0; attempt <= ZorNodeChildCount(node); attempt++ )
  {
    if( solver(node, options) && ZorSolnCost(soln) <= c0 )
    {
      *durn = ZorNodeDuration(node);
      res = true;
      break;
    }
    for( i = 0; i < m0; i++ )
    {
      meet = ZorNodeMeet(node, i);
      // Each copy takes the original's duration and meet bounds; the loop stops at m0 so copies
      // made earlier are not copied again.
      copy = ZorMeetMake(soln, ZorMeetDuration(meet), NULL);
      ZorMeetCopyDomain(copy, meet);
      MAssert(ZorNodeAddMeet(node, copy),
        "ZorMinimumRunaroundDuration internal error 2");
    }
    // Assignments from the failed run are cleared so the next attempt starts unassigned.
    ZorNodeUnAssignTimes(node);
  }
  ZorReset(node, m0);
  return res;
}

/* ==== Runaround records ================================================== */

typedef struct zor_runaround_node_rec {
  ZOR_NODE node;
  // Filled by ZorBuildRunarounds with each qualifying resource whose layer holds this node;
  // records with identical lists form one group.
  MArray(ZOR_RESOURCE) resources; /* partition layers' resources */
  // The node's meet and child counts when the record was made.
  int meet_count;
  int child_count;
  // As found by ZorMinimumRunaroundDuration; ZorBuildRunarounds makes records only when it is at
  // most its limit.
  int min_durn; /* minimum runaround duration */
  bool flagged; /* min_durn above the node's duration */
} * ZOR_RUNAROUND_NODE;

// The node must have children and a parent; flagged is set when the node needs more time than it
// has, e.g. duration 4 with min_durn 6.
static ZOR_RUNAROUND_NODE ZorRunaroundNodeMake(ZOR_NODE node, int min_durn)
{
  ZOR_RUNAROUND_NODE res;
  MAssert(ZorNodeChildCount(node) > 0, "ZorRunaroundNodeMake internal error");
  MAssert(ZorNodeParent(node) != NULL, "ZorRunaroundNodeMake internal error 2");
  res = (ZOR_RUNAROUND_NODE) calloc(1, sizeof(*res));
  MAssert(res != NULL, "ZorRunaroundNodeMake: out of memory");
  res->node = node;
  MArrayInit(res->resources);
  res->meet_count = ZorNodeMeetCount(node);
  res->child_count = ZorNodeChildCount(node);
  res->min_durn = min_durn;
  res->flagged = min_durn > ZorNodeDuration(node);
  return res;
}

static void ZorRunaroundNodeDelete(ZOR_RUNAROUND_NODE rn)
{
  MArrayFree(rn->resources);
  free(rn);
}

/* empty slots last; then the resource lists, element by element (a
   prefix first); then node index */
static int ZorRunaroundNodeLexCmp(const void *t1, const void *t2)
{
  ZOR_RUNAROUND_NODE rn1 = *(ZOR_RUNAROUND_NODE *) t1;
  ZOR_RUNAROUND_NODE rn2 = *(ZOR_RUNAROUND_NODE *) t2;
  int i, n1, n2, x1, x2;
  // A NULL slot sorts after any record, and two NULL slots compare equal.
  if( rn1 == NULL || rn2 == NULL )
    return (rn1 == NULL) - (rn2 == NULL);
  n1 = MArraySize(rn1->resources);
  n2 = MArraySize(rn2->resources);
  for( i = 0; i < n1 && i < n2; i++ )
  {
    x1 = ZorResourceInstanceIndex(MArrayGet(rn1->resources, i));
    x2 = ZorResourceInstanceIndex(MArrayGet(rn2->resources, i));
    if( x1 != x2 )
      return x1 - x2;
  }
  // When one list is a prefix of the other, the shorter list sorts first.
  if( n1 != n2 )
    return n1 - n2;
  // Records with equal lists end up adjacent, ordered by node index.
  return ZorNodeSolnIndex(rn1->node) - ZorNodeSolnIndex(rn2->node);
}

/* unflagged first by decreasing node duration, then flagged by increasing
   minimum duration; then node index */
static int ZorRunaroundNodeCmp(const void *t1, const void *t2)
{
  ZOR_RUNAROUND_NODE rn1 = *(ZOR_RUNAROUND_NODE *) t1;
  ZOR_RUNAROUND_NODE rn2 = *(ZOR_RUNAROUND_NODE *) t2;
  // false minus true is negative, so unflagged records sort first. ZorRunaroundGroupTry takes
  // records from the end, so the flagged record with the largest minimum duration is tried first,
  // and partners searched downward from the end meet the remaining flagged records before the
  // shortest unflagged ones.
  if( rn1->flagged != rn2->flagged )
    return (int) rn1->flagged - (int) rn2->flagged;
  if( !rn1->flagged )
  {
    if( ZorNodeDuration(rn1->node) != ZorNodeDuration(rn2->node) )
      return ZorNodeDuration(rn2->node) - ZorNodeDuration(rn1->node);
  }
  else if( rn1->min_durn != rn2->min_durn )
    return rn1->min_durn - rn2->min_durn;
  return ZorNodeSolnIndex(rn1->node) - ZorNodeSolnIndex(rn2->node);
}

// Lists match only when they hold the same resources in the same positions.
static bool ZorResourceListsEqual(ZOR_RUNAROUND_NODE rn1,
  ZOR_RUNAROUND_NODE rn2)
{
  int i;
  if( MArraySize(rn1->resources) != MArraySize(rn2->resources) )
    return false;
  for( i = 0; i < MArraySize(rn1->resources); i++ )
    if( MArrayGet(rn1->resources, i) != MArrayGet(rn2->resources, i) )
      return false;
  return true;
}

/* ==== Trials ============================================================= */

void ZorMoveNodeAndChildren(ZOR_NODE node, ZOR_NODE new_parent)
{
  // ZorNodeChild(node, 0) is taken each time because every move removes that child from node; the
  // children thus become siblings of node below new_parent rather than staying beneath it.
  while( ZorNodeChildCount(node) > 0 )
    MAssert(ZorNodeMove(ZorNodeChild(node, 0), new_parent),
      "ZorMoveNodeAndChildren internal error 1");
  MAssert(ZorNodeMove(node, new_parent),
    "ZorMoveNodeAndChildren internal error 2");
}

// Builds a new node s, moves rec's node and group entries first to last with their children under
// it, and runs solver2 on s. If solver2 succeeds without raising the solution's cost, the partners
// leave group, rec takes s as its node and s becomes a child of rec's old parent; otherwise every
// move is undone and s is deleted.
static bool ZorTryRunaround(ZOR_RUNAROUND_NODE rec,
  MArray(ZOR_RUNAROUND_NODE) & group, int first, int last,
  zor_node_time_solver solver2, ZOR_OPTIONS options2, ZOR_NODE_TEMPLATE nt)
{
  ZOR_NODE parent, s;
  ZOR_NODE_TEMPLATE fresh;
  ZOR_SOLN soln;
  ZOR_MARK mark;
  zor_cost c0;
  int i;
  parent = ZorNodeParent(rec->node);
  MAssert(parent != NULL, "ZorTryRunaround internal error 1");
  soln = ZorNodeSoln(rec->node);
  // With a template, s gets meets matching its meets; without one, s gets a meet matching the
  // duration and meet bounds of each meet of rec's node and of every partner node, longest first.
  if( nt != NULL )
    s = ZorNodeMakeFromTemplate(nt, soln);
  else
  {
    fresh = ZorNodeTemplateMake();
    ZorNodeTemplateAddNode(fresh, rec->node);
    for( i = first; i <= last; i++ )
      ZorNodeTemplateAddNode(fresh, MArrayGet(group, i)->node);
    s = ZorNodeMakeFromTemplate(fresh, soln);
    ZorNodeTemplateDelete(fresh);
  }

  // s is made before the mark begins, so undoing to the mark leaves s in place and it must be
  // deleted explicitly below.
  mark = ZorMarkBegin(soln);
  ZorMoveNodeAndChildren(rec->node, s);
  for( i = first; i <= last; i++ )
    ZorMoveNodeAndChildren(MArrayGet(group, i)->node, s);
  c0 = ZorSolnCost(soln);
  if( solver2(s, options2) && ZorSolnCost(soln) <= c0 )
  {
    // The changes since the mark are kept.
    ZorMarkEnd(mark, false);
    ZorNodeUnAssignTimes(s);
    // Deleting from last down to first keeps the lower indices valid while entries are removed.
    for( i = last; i >= first; i-- )
      MArrayDeleteAndShift(group, i);
    rec->node = s;
    // ZorNodeAddParent runs after the mark has ended, so it is outside the marked changes.
    MAssert(ZorNodeAddParent(s, parent), "ZorTryRunaround internal error 3");
    return true;
  }
  // Undoing the marked changes returns rec's node and the partners to parent, which the next
  // assertion checks before s is emptied and deleted.
  ZorMarkEnd(mark, true);
  MAssert(ZorNodeParent(rec->node) == parent,
    "ZorTryRunaround internal error 4");
  // s's meets are deleted newest first before the node itself.
  while( ZorNodeMeetCount(s) > 0 )
    ZorMeetDelete(ZorNodeMeet(s, ZorNodeMeetCount(s) - 1));
  MAssert(ZorNodeDelete(s), "ZorTryRunaround internal error 5");
  return false;
}

// Tries each template of total duration d in table order, most frequent first, then a node built
// from the candidates' own meets, stopping at the first trial that stands. The assertions check
// that each failed trial left rec's node under its parent.
static bool ZorTryRunarounds(ZOR_RUNAROUND_NODE rec,
  MArray(ZOR_RUNAROUND_NODE) & group, int first, int last, int d,
  MArray(ZOR_TEMPLATE_LIST) & table, zor_node_time_solver solver2,
  ZOR_OPTIONS options2)
{
  ZOR_TEMPLATE_LIST *list;
  int i;
  MAssert(ZorNodeParent(rec->node) != NULL,
    "ZorTryRunarounds internal error 1");
  // A d beyond the table has no templates, so only the trial from the nodes' own meets runs.
  if( d < MArraySize(table) )
  {
    list = &MArrayGet(table, d);
    for( i = 0; i < MArraySize(*list); i++ )
    {
      MAssert(ZorNodeParent(rec->node) != NULL,
        "ZorTryRunarounds internal error 2");
      if( ZorTryRunaround(rec, group, first, last, solver2, options2,
            MArrayGet(*list, i)) )
        return true;
    }
  }
  MAssert(ZorNodeParent(rec->node) != NULL,
    "ZorTryRunarounds internal error 3");
  return ZorTryRunaround(rec, group, first, last, solver2, options2, NULL);
}

/* the trials of one group, which holds at least one flagged record */
static void ZorRunaroundGroupTry(MArray(ZOR_RUNAROUND_NODE) & group, int limit,
  int common, MArray(ZOR_TEMPLATE_LIST) & table, zor_node_time_solver solver2,
  ZOR_OPTIONS options2)
{
  // Records are taken from the end of the sorted group; each flagged one is tried first with a
  // single partner, then with a run of partners from the end of group.
  ZOR_RUNAROUND_NODE rec;
  int p, d2, sum;
  bool done;
  MArraySort(group, &ZorRunaroundNodeCmp);
  while( MArraySize(group) > 0 )
  {
    rec = MArrayRemoveLast(group);
    // A skipped record has already left group and is no longer a partner; since unflagged records
    // sort first, they are reached only after every flagged one.
    if( !rec->flagged || rec->min_durn >= limit )
      continue;

    /* pairs */
    done = false;
    for( p = MArraySize(group) - 1; !done && p >= 0; p-- )
    {
      d2 =
        ZorNodeDuration(rec->node) + ZorNodeDuration(MArrayGet(group, p)->node);
      // A pair is tried only when its total duration equals common and lies between rec's min_durn
      // and limit.
      if( d2 >= rec->min_durn && d2 == common && d2 <= limit )
        done = ZorTryRunarounds(rec, group, p, p, d2, table, solver2, options2);
    }

    /* runs */
    if( !done )
    {
      // The run grows from the end of group: with rec of duration 2, min_durn 6, limit 8 and
      // durations 1, 2, 3 from the end, sums 3 and 5 are too short and sum 8 tries the last three
      // entries together.
      sum = ZorNodeDuration(rec->node);
      for( p = MArraySize(group) - 1; !done && p >= 0; p-- )
      {
        sum += ZorNodeDuration(MArrayGet(group, p)->node);
        // Once the sum passes limit, no longer run is tried.
        if( sum > limit )
          break;
        if( sum >= rec->min_durn )
          done = ZorTryRunarounds(rec, group, p, MArraySize(group) - 1, sum,
            table, solver2, options2);
      }
    }
  }
}

// Builds the template table and common duration from node's children, makes records for children
// with children whose minimum runaround duration is within a fifth of node's duration, groups them
// by partition resources and runs the trials of each group holding a flagged record. solver1
// measures minimum durations and solver2 judges trials.
void ZorBuildRunarounds(ZOR_NODE node, zor_node_time_solver solver1,
  ZOR_OPTIONS options1, zor_node_time_solver solver2, ZOR_OPTIONS options2)
{
  MArray(ZOR_TEMPLATE_LIST) table;
  MArray(int) counts;
  MArray(ZOR_RUNAROUND_NODE) records, group;
  ZOR_RUNAROUND_NODE rec;
  ZOR_NODE child;
  ZOR_LAYER layer;
  ZOR_RESOURCE r;
  ZOR_INSTANCE ins;
  int i, j, d, common, best, limit, index;
  bool any_flagged;

  /* templates */
  MArrayInit(table);
  for( i = 0; i < ZorNodeChildCount(node); i++ )
    ZorTemplateTableAddNode(table, ZorNodeChild(node, i));

  /* the common duration */
  MArrayInit(counts);
  for( i = 0; i < ZorNodeChildCount(node); i++ )
  {
    d = ZorNodeDuration(ZorNodeChild(node, i));
    MArrayFill(counts, d + 1, 0);
    MArrayGet(counts, d)++;
  }
  common = 0;
  best = 0;
  // common is the duration d with the largest d times count, the time its children cover; strict >
  // keeps the smaller on ties: durations 2, 2, 2, 3, 3 give 6 each and common 2. With no children
  // common stays 0.
  for( d = 0; d < MArraySize(counts); d++ )
    if( d * MArrayGet(counts, d) > best )
    {
      best = d * MArrayGet(counts, d);
      common = d;
    }
  MArrayFree(counts);

  // Integer division: a node of duration 42 gives limit 8.
  limit = ZorNodeDuration(node) / 5;

  /* records, indexed by node index */
  MArrayInit(records);
  for( i = 0; i < ZorNodeChildCount(node); i++ )
  {
    child = ZorNodeChild(node, i);
    // Only children with children of their own are measured, and only those whose minimum duration
    // is at most limit get a record.
    if( ZorNodeChildCount(child) > 0 &&
      ZorMinimumRunaroundDuration(child, solver1, options1, &d) && d <= limit )
    {
      index = ZorNodeSolnIndex(child);
      // Slots in between get NULL; they are sorted to the end and dropped below.
      MArrayFill(records, index + 1, (ZOR_RUNAROUND_NODE) NULL);
      MArrayPut(records, index, ZorRunaroundNodeMake(child, d));
    }
  }

  /* the resources of partition layers */
  ins = ZorSolnInstance(ZorNodeSoln(node));
  for( i = 0; i < ZorInstanceResourceCount(ins); i++ )
  {
    r = ZorInstanceResource(ins, i);
    // Resources whose layer duration is below 90 percent of node's duration are passed over before
    // any layer is built.
    if( (double) ZorResourceLayerDuration(r) <
      0.9 * (double) ZorNodeDuration(node) )
      continue;
    layer = ZorLayerMakeFromResource(node, r);
    // The resource is added to the record of each child node in its layer, provided the layer's
    // first resource has a partition and the layer covers at least 90 percent of its parent node's
    // duration.
    if( ZorResourcePartition(ZorLayerResource(layer, 0)) != NULL &&
      (double) ZorLayerDuration(layer) >=
        0.9 * (double) ZorNodeDuration(ZorLayerParentNode(layer)) )
      for( j = 0; j < ZorLayerChildNodeCount(layer); j++ )
      {
        index = ZorNodeSolnIndex(ZorLayerChildNode(layer, j));
        // Child nodes without a record are ignored.
        if( index < MArraySize(records) && MArrayGet(records, index) != NULL )
          MArrayAddLast(MArrayGet(records, index)->resources, r);
      }
    ZorLayerDelete(layer);
  }

  /* sort and drop the empty slots */
  MArraySort(records, &ZorRunaroundNodeLexCmp);
  while( MArraySize(records) > 0 && MArrayLast(records) == NULL )
    MArrayRemoveLast(records);

  /* groups */
  MArrayInit(group);
  i = 0;
  while( i < MArraySize(records) )
  {
    MArrayClear(group);
    any_flagged = false;
    j = i;
    // Sorting placed records with equal resource lists next to each other, so each group is a
    // maximal run of such records starting at i; records with empty lists form a group too.
    while( j < MArraySize(records) &&
      ZorResourceListsEqual(MArrayGet(records, i), MArrayGet(records, j)) )
    {
      rec = MArrayGet(records, j);
      MArrayAddLast(group, rec);
      if( rec->flagged )
        any_flagged = true;
      j++;
    }
    // Groups without a flagged record are left alone.
    if( any_flagged )
      ZorRunaroundGroupTry(group, limit, common, table, solver2, options2);
    i = j;
  }

  // records still holds every record, since the groups only borrowed them; freeing them leaves the
  // nodes, including new runaround nodes, in place.
  for( i = 0; i < MArraySize(records); i++ )
    ZorRunaroundNodeDelete(MArrayGet(records, i));
  MArrayFree(records);
  MArrayFree(group);
  ZorTemplateTableFree(table);
}
