/*
 * ip_i.h - the integer program's shared state and the services its
 * subsystems share: module data, subevents, names, variable builders and
 * decoders.
 *
 * The integer program keeps its whole state in the module data below,
 * namespace-level members of namespace ip that live for the whole process.
 * Builders, decoders and strategies are free functions over that data; the
 * only thing passed between them is the solver model.  Variables are never
 * passed either: a user rebuilds a variable's name with varName and asks
 * the model for it.  Exactly one model is built at a time, on one thread.
 *
 * Private to ip/, its tests and the ip_* benchmark programs of bench/ (which
 * build and solve single models); the run driver calls ip/mipModel.h only.
 *
 * A declaration that ends in an "unreached" comment names a function the
 * program never reaches (nothing reachable from app/main.cpp calls it);
 * it is kept for the design's other callers, the tests and the benchmark
 * programs.
 *
 * Contents, by section ("==== <title>"), with the files that define them:
 *   Module data                 ip_data.cpp, ip_teardown.cpp
 *   Subevents                   ip_subevents.cpp
 *   Names                       ip_names.cpp
 *   Variables                   ip_variables.cpp (x, y, v, w, u, q, p)
 *   Penalty variables           ip_penalty_variables.cpp (s2 .. s17)
 *   Auxiliary variables         ip_aux_variables.cpp (k, o, l, h, f, arcs)
 *   Decoding                    ip_decode.cpp
 *   Linking rows                ip_linking_rows.cpp, ip_occupancy_rows.cpp
 *   Cuts                        ip_cuts.cpp, ip_cluster_busy_times_cut.cpp
 *   MIP start                   (declared under Model build)
 *   Objective                   ip_objective.cpp
 *   Penalty template            ip_penalty_template.cpp
 *   Constraint rows             ip_*_rows.cpp of the sixteen kinds,
 *                               ip_flow_network_rows.cpp
 *   Fix-and-optimize            ip_fix_and_optimize.cpp,
 *                               ip_resource_choice.cpp, ip_release_steps.cpp
 *   Model build                 ip_model_build.cpp, ip_mip_start.cpp,
 *                               ip_presolved_model.cpp, mipModel.cpp
 *   Operations without a caller ip_release_steps.cpp,
 *                               ip_event_neighbourhoods.cpp,
 *                               ip_time_neighbourhoods.cpp, ip_listings.cpp,
 *                               ip_pattern_rows.cpp, ip_cg_start.cpp
 *   Column generation           ip_column_generation.cpp,
 *                               ip_column_generation_shared.cpp
 *   The second column-generation scheme
 *                               ip_column_generation_second.cpp
 */
#ifndef ZOR_IP_I_HEADER_FILE
#define ZOR_IP_I_HEADER_FILE

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/config.h"
#include "mip/model.h"
#include "zor/zor.h"

namespace ip {

/* ==== Module data ========================================================= */

/* Handles and run settings.  At process start instance and soln are null,
   config holds the Config defaults and feasible is false; enterStrategy
   sets all five.  alternativeAC is true while the model being built ties
   the starts directly to the busy variables q ("linkXQ(" rows, no v
   variables); it starts false and the drivers set it at entry.  The
   busy-time cuts read it. */
extern ZOR_INSTANCE instance;    /* the instance being solved              */
extern ZOR_SOLN soln;            /* input solution, then the decoded one   */
extern Config config;            /* whole copy of the caller's settings    */
extern bool feasible;            /* phase flag: input has hard cost 0      */
extern bool alternativeAC;       /* starts tied to q directly, no v        */
extern std::vector<int> iValues; /* 0, 1, ..., config.formIsize            */

/* Subevent tables.  subevents[e][s] is the record of the s-th subevent of
   instance event e: {name, event Id, duration in decimal, the resource type
   Id of each event resource of the event}.  subeventTimeStarts[e][s][i] is
   the list of the Ids of the start times from which that subevent covers
   time index i: times i, i-1, ..., i-d+1, stopping at time 0. */
extern std::vector<std::vector<std::vector<std::string>>> subevents;

/* The duration of a subevent record, checked to be a whole positive
   number. */
int RecordDuration(const std::vector<std::string> &rec);
extern std::vector<std::vector<std::vector<std::vector<std::string>>>>
  subeventTimeStarts;

/* Variable vectors: the handle of every variable a family's builders added
   since the last teardown, in creation order.  resourceIds holds the v
   variables. */
extern std::vector<mip::Var> x, y, w, u, q, p, resourceIds;
extern std::vector<mip::Var> k, o, l, hlastE, hfirstE2, lastE, firstE2;
extern std::vector<mip::Var> hlastRTG, hfirstRTG, hRTG, hRTGT, a;
extern std::vector<mip::Var> f, lambda;

/* The objective variable "z", its defining row, and the row that defines
   "zAUX" in a pricing model; they belong to the solve strategies. */
extern mip::Var z;
extern mip::Constr zCon, zAuxCon;

/* The constraint kinds that have penalty variables, by their short names
   2, 3, 4a, 4b, 5 ... 17.  For every kind K the module has the slack
   vector sK, the step indicator vector uK, the one-hot vector sKi, the
   overflow vector sKo (the part of a quadratic point's slack beyond the
   one-hot values), and the penalty link rows linkSKF, linkSKU, linkSKI,
   linkSKI2 and linkSKO (s4a, u4a, s4ai, s4ao, linkS4aF, ...).  The drivers' teardown
   is to empty all four variable vectors of every kind alike. */
// clang-format off
#define IP_PENALTY_KINDS(X) \
  X(2) X(3) X(4a) X(4b) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) \
  X(14) X(15) X(16) X(17)
// clang-format on

#define IP_DECLARE_PENALTY_MEMBERS(K)                                          \
  extern std::vector<mip::Var> s##K, u##K, s##K##i, s##K##o;                   \
  extern std::vector<mip::Constr> linkS##K##F, linkS##K##U, linkS##K##I,       \
    linkS##K##I2, linkS##K##O;
IP_PENALTY_KINDS(IP_DECLARE_PENALTY_MEMBERS)

/* Row vectors, one per row family (some shared by several families).
   Nothing reads them back: rows are found by name when needed. */
extern std::vector<mip::Constr> preassigned, onlyOneStartingTime, linkXY,
  linkXV, linkXQ, linkXW, startingTimes, linkWU, linkYU, subeventsNotActive,
  linkVQ, subeventsSumDuration, linkVQ2, linkQP, linkQP2;
extern std::vector<mip::Constr> assignResource, assignTime, splitEventsAmountLB,
  splitEventsAmountUB, splitEventsDuration, distributeSplitEventsLB,
  distributeSplitEventsUB, preferResources, preferTimes, linkWK,
  avoidSplitAssignments, spreadEventsLB, spreadEventsUB, linkYO, linkYO2,
  linkOL, linkEvents, linkEventsAlternative, linkYHLASTE, linkYHFIRSTE2,
  orderEventsLB, orderEventsUB;
extern std::vector<mip::Constr> avoidClashes, avoidUnavailableTimes,
  clusterBusyTimesLB, clusterBusyTimesUB, clusterBusyTimesCut, limitBusyTimesLB,
  limitBusyTimesUB, limitWorkloadLB, limitWorkloadUB;
extern std::vector<mip::Constr> linkQHfirstRTG, linkQHlastRTG,
  linkHRTGHfirstHlast, linkQHRTGT, limitIdleTimesLB, limitIdleTimesUB,
  flowConservation;
extern std::vector<mip::Constr> convexity, linkLambdaQ, linkLambdaX;

/* Index maps, filled by xVar and xVarR: per instance event, and per
   instance resource, the positions in x of the event's x variables and of
   the x variables that name the resource.  They describe the latest
   build only. */
extern std::vector<std::vector<int>> xIndexByEvent, xIndexByResource;

/* Fix-and-optimize data. */
extern std::vector<std::vector<std::pair<std::string, int>>> resourcesGraph;
extern std::vector<double> resourcesViolations, resourcesProbabilities;

/* The events, by instance index, one of whose assignments the start
   could not name (loadSolution); their x start values stay unset. */
extern std::vector<bool> startlessEvents;

/* Fix-and-optimize's current solution: the x and y values of the last
   solve that found one (before any, the x start values, and no y).
   While decodeFromKept is set the decoders read these instead of the
   model's values: the last solve found nothing. */
extern std::vector<double> keptX, keptY;
extern bool decodeFromKept;

/* Fix-and-optimize on a presolved copy of the model (mapPresolvedModel):
   the copy, and per position of x and of y the copy's variable of the
   same name, an empty handle where its presolve removed the variable.
   While presolvedModel is NULL, and on any other model, the loop reaches
   x and y by their positions in the model; gatherViolations reads the
   slacks of the copy by name while it is set. */
extern mip::Model *presolvedModel;
extern std::vector<mip::Var> presolvedX, presolvedY;

/* One record per fix-and-optimize solve, appended and never emptied by
   the strategies (the benchmarks and tests read and empty it): the phase,
   the seconds the solve took, its status, whether it found a solution and
   then its objective value. */
struct FixoptSolve {
  bool feasible;
  double seconds;
  int status;
  bool hasSolution;
  double objective;
  double timeLimit; /* the solve's limit in seconds */
};
extern std::vector<FixoptSolve> fixoptSolves;

/* Called with each fix-and-optimize solve's record when not NULL; the
   loop ends after a solve for which it returns false, as after its other
   stop rules.  NULL at process start; for benchmarks and tests. */
extern bool (*fixoptAfterSolve)(const FixoptSolve &solve);

/* Column-generation data: [resource][column][time index] patterns and
   [resource][column] costs of the two masters, the duals, and the columns
   found by the last pricing step. */
extern std::vector<std::vector<std::vector<int>>> qPARAM, qNEW;
extern std::vector<std::vector<int>> cPARAM, cNEW;
extern std::vector<std::vector<std::vector<std::string>>> xPARAM, xNEW;
extern std::vector<std::vector<int>> cPARAM2, cNEW2;
extern std::vector<double> piAlpha, piBeta;
extern std::vector<mip::Constr> piBetaAux;

/* Members of the split-pattern enumeration and of other variants that no
   strategy calls; kept so that the module data is complete. */
extern std::vector<std::vector<std::string>> eventsPossibleSubevents;
extern std::vector<int> durations;
extern std::vector<std::string> combinations;
extern std::vector<std::vector<std::string>> combinations2;
extern std::vector<mip::Constr> onePattern, linkULambda;
/* Per instance event (resource) index, the positions in y (in w) of the
   event's y variables (of the w variables that name the resource), filled
   by yVar (wVar) as xVar fills the x maps. */
extern std::vector<std::vector<int>> yIndexByEvent, wIndexByResource;
extern mip::Var zHard;

/* Every strategy's first step: sets instance and soln, copies cfg whole
   into config, sets feasible from cfg.isFeasible and makes iValues
   0 .. cfg.formIsize (empty when that is negative). */
void enterStrategy(ZOR_INSTANCE ins, ZOR_SOLN s, const Config &cfg);

/* The Id of the i-th resource of instance. */
const char *resourceIdAt(int i);

/* What alternativeAC should be for the model about to be built: true only
   when config.formAlternativeAC is non-zero, the phase is feasible and
   every resource of the instance is reached by a required avoid clashes
   constraint.  Only then can no solution of the model, nor any start it
   is given, put a resource at two places at once, so that occupancy may
   be the 0-1 busy variable itself; otherwise a clash must stay possible
   and be paid for through v and the avoid clashes rows. */
bool alternativeACApplies();

/* Empties every variable and row vector of the module, the index maps,
   the split-pattern scratch lists, the fix-and-optimize violations and
   probabilities and the presolved copy's tables (presolvedModel becomes
   NULL); the vectors stay, so that builders append to them again.
   The subevent tables, iValues, resourcesGraph, the column-generation
   patterns, costs and duals, and the single handles z, zHard, zCon and
   zAuxCon are left as they are. */
void clearStructures();

/* The sizes of every variable and row vector of the module, in a fixed
   order, and the cut of each back to such a size: a pricing model's
   builders append to the vectors, and its handles must go with it. */
std::vector<size_t> moduleVectorSizes();
void cutModuleVectors(const std::vector<size_t> &sizes);

/* ==== Subevents =========================================================== */

/* Each appends one entry per instance event to its table.  The candidate
   generators print "#Subevents: %d\n" (every candidate) and
   "Subevents: %d\n" (only the candidates the required split events
   constraints allow) with the number of records made.  An event that the
   restriction would leave without any candidate gets every candidate
   instead, so that its duration can still be covered. */
void generateSubevents();
void generateSubeventsTimeStarts();
void generateOnlyValidSubevents();
void generateOnlyValidSubeventsTimeStarts();

/* The name of the k-th subevent of duration d of the event with Id
   eventId: eventId|d|k, the Id's '%' and '|' encoded (see Names). */
std::string subeventName(std::string_view eventId, int d, int k);

/* ==== Names =============================================================== */

/* Ids enter names here only, and are read back by nameFields and
   nameParts: a subevent name or key joins its parts by '|' with each
   part's '%' and '|' written as "%25" and "%7C"; a name joins its fields
   by ',' with each field's '%', ',', ':', blanks and other control bytes
   written as '%' and two upper-case hex digits.  An Id without such
   bytes is written as it is. */

/* A variable or row name: prefix, "(", the fields joined by ",", ")". */
std::string varName(std::string_view prefix,
  std::initializer_list<std::string_view> fields);
std::string varName(std::string_view prefix,
  const std::vector<std::string> &fields);

/* The key of an event resource: its resource type's Id, "|", and its role
   (nothing when it has none); then, when an earlier slot of its event has
   the same type and role and the two can take one resource, "|" and its
   number among the event's slots of that type and role (2 for the
   second), so that the two slots' names differ. */
std::string eventResourceKey(ZOR_EVENT_RESOURCE er);

/* The fields of a name "prefix(f1,...,fn)" as they were given to
   varName: Ids as the instance has them, subevent names and keys as
   subeventName and eventResourceKey make them, every one kept (n commas
   give n + 1 fields); none when the name has no "(" or does not end in
   ")". */
std::vector<std::string> nameFields(const std::string &name);

/* The parts of a subevent name (event Id, duration, serial) or key
   (resource type Id, role, and the number when it has one) as the
   instance has them.  Unlike split, every piece is kept: "T|" gives T
   and an empty role. */
std::vector<std::string> nameParts(const std::string &field);

/* text with every '%' followed by two hex digits turned back into the
   byte they give. */
std::string restoredText(std::string_view text);

/* The pieces of text between occurrences of delim.  Empty pieces between
   two delimiters and a leading empty piece are kept; an empty last piece
   is not, so "a||b" gives a, "" and b, "T|" gives T, "|" gives one empty
   piece and "" none.  The second form appends to *pieces. */
std::vector<std::string> split(const std::string &text, char delim);
void split(const std::string &text, char delim,
  std::vector<std::string> *pieces);

/* ==== Variables =========================================================== */

/* The start times of an event: its preassigned time alone when it has
   one, else every time of the instance in index order. */
std::vector<ZOR_TIME> eventStartTimes(ZOR_EVENT e);

/* The candidate resources of an event resource: its preassigned resource
   alone when it has one, else every resource of the instance, in index
   order, whose resource type has the same Id. */
std::vector<ZOR_RESOURCE> slotCandidates(ZOR_EVENT_RESOURCE er);

/* The start variables x(subevent,time,key,resource), 0-1 (xVar) or
   continuous (xVarR), with the index maps rebuilt. */
void xVar(mip::Model *model);
void xVarR(mip::Model *model);

/* The core families: y(subevent,time), v(time,resource) into resourceIds,
   w(subevent,key,resource), u(subevent), q(resource,time),
   p(resource,time group).  The R twins make the same names, bounds and
   vectors with every variable continuous, for the linear programs. */
void yVar(mip::Model *model);
void vVar(mip::Model *model);
void wVar(mip::Model *model);
void uVar(mip::Model *model);
void qVar(mip::Model *model);
void pVar(mip::Model *model);
void yVarR(mip::Model *model);
void vVarR(mip::Model *model);
void wVarR(mip::Model *model);
void uVarR(mip::Model *model);
void qVarR(mip::Model *model);
void pVarR(mip::Model *model);

/* ==== Penalty variables =================================================== */

/* The phase gate: true when c's deviations are priced in the current
   phase, that is when c's required flag differs from feasible.  While the
   solution has hard violations only required constraints count; once it
   is feasible only the others do, the required ones being strict. */
bool phaseCounts(ZOR_CONSTRAINT c);

/* The resources of a resource constraint (avoid clashes to limit
   workload): those of its resource groups, each group in its order, then
   those it names directly; with directFirst the direct ones come first.
   Repeats are kept. */
std::vector<ZOR_RESOURCE> constraintResources(ZOR_CONSTRAINT c,
  bool directFirst);

/* The events of an event constraint (assign resource to prefer times):
   those it names directly, in its order, then the events of each of its
   event groups, in group order; repeats are kept. */
std::vector<ZOR_EVENT> constraintEvents(ZOR_CONSTRAINT c);

/* Text that may be NULL (an Id, a role), as text. */
const char *OrEmpty(const char *text);

/* The event groups of an avoid split assignments, spread events or link
   events constraint, in its order. */
std::vector<ZOR_EVENT_GROUP> constraintEventGroups(ZOR_CONSTRAINT c);

/* The deviation families, one builder per kind.  Each visits the
   constraints of its kind that pass the phase gate, in index order, and at
   every point of such a constraint c adds the slack sK(c,point), integer
   0..infinity, then by c's cost function: nothing (linear); the step
   indicator uK(c,point) (step); or the one-hot variables
   sKi(c,point,0) .. sKi(c,point,n-1), n the length of iValues, followed by
   the overflow sKo(c,point), integer 0..infinity (quadratic).  The
   binaries get the upper bound infinity, their type keeps them 0-1.
   Points, in the order visited (events: those c names directly, then
   those of c's event groups; resources: those of c's resource groups,
   then those c names directly; repeats are kept and make their variables
   again under the same names):
     s2   event, key of each event resource of c's role
     s3, s4a, s4b, s5, s7   event
     s6   event, key of each unpreassigned event resource of c's role
     s8   event group
     s9   event group, time group of each limited time group
     s10  event group, time of the instance
     s11  first event, second event of each event pair
     s12  resource, time of the instance
     s13, s14, s15, s17     resource
     s16  resource, time group of c */
void s2Var(mip::Model *model);
void s3Var(mip::Model *model);
void s4aVar(mip::Model *model);
void s4bVar(mip::Model *model);
void s5Var(mip::Model *model);
void s6Var(mip::Model *model);
void s7Var(mip::Model *model);
void s8Var(mip::Model *model);
void s9Var(mip::Model *model);
void s10Var(mip::Model *model);
void s11Var(mip::Model *model);
void s12Var(mip::Model *model);
void s13Var(mip::Model *model);
void s14Var(mip::Model *model);
void s15Var(mip::Model *model);
void s16Var(mip::Model *model);
void s17Var(mip::Model *model);

/* The continuous twins: the same gate, points, names, bounds and vectors,
   every variable (slack, indicator, one-hot, overflow) continuous. */
#define IP_DECLARE_DEVIATION_TWIN(K) void s##K##VarR(mip::Model *model);
IP_PENALTY_KINDS(IP_DECLARE_DEVIATION_TWIN)
#undef IP_DECLARE_DEVIATION_TWIN

/* ==== Auxiliary variables ================================================= */

/* These have no phase gate: every constraint of the kind gets them.
   kVar: k(c,event group,resource), 0-1, per avoid split assignments
     constraint, event group of it and resource of the instance.
   oVar: o(c,event,time), integer, per link events constraint that
     linkEventsByIndicators takes, event of each of its event groups and
     time of the instance.
   lVar: l(c,event group,time), integer, per link events constraint that
     linkEventsByIndicators takes, event group and time of the instance.
   hlastEhfirstE2Var: hlastE(c,first event) then hfirstE2(c,second event),
     integer, per order events constraint and event pair; when the pair's
     maximum separation is below the number of times T, right after them
     the 0-1 choices lastE(c,first event,s,t) for every subevent s of the
     first event and every time t, then firstE2(c,second event,s,t) alike
     for the second event (into lastE and firstE2).  They pick the piece
     that ends last and the piece that starts first, so that the maximum
     separation can bind.
   hRTGVar: hlastRTG(r,tg), hfirstRTG(r,tg), hRTG(r,tg), integer, per
     limit idle times constraint, resource of the instance and time group
     of the constraint.
   hRTGTVar: hRTGT(r,tg,t), 0-1, per limit idle times constraint, resource
     of it (those named directly first, then those of its resource groups),
     time group of it and time of that group. */
void kVar(mip::Model *model);

/* Whether link events constraint c is modelled by the busy indicators o
   and l and the slacks s10 in the model being built: always with
   config.formAlternativeLE 0; otherwise only when c is priced in the
   current phase.  The alternative rows tie the starts of linked events
   together and so can only stand for a constraint that every solution
   must meet, a required one in the feasible phase; a priced one needs a
   deviation, and a soft one in the infeasible phase gets nothing. */
bool linkEventsByIndicators(ZOR_CONSTRAINT c);

void oVar(mip::Model *model);
void lVar(mip::Model *model);
void hlastEhfirstE2Var(mip::Model *model);
void hRTGVar(mip::Model *model);
void hRTGTVar(mip::Model *model);

/* The cost variable f(c), integer, of every constraint that passes the
   phase gate, whatever its kind. */
void fVar(mip::Model *model);

/* The arcs of the per-day flow network of idle times, per resource and
   Day time group d of the instance: the busy arc p(r,d), the skip arc
   a(r,d,SKIPDAY), and per time t of d the assignment arc q(r,t), the
   input and output arcs a(r,t,INPUT) and a(r,t,OUTPUT), and for the times
   strictly inside d the idle arc hRTGT(r,d,t), all 0-1.  The a arcs are
   always added; p, q and hRTGT only when the model has no variable of
   that name yet (one made earlier in the same build counts). */
void networkArcsVar(mip::Model *model);

/* The continuous twins of the builders above: the same names, bounds,
   points, gates, lookups and vectors, every variable continuous. */
void kVarR(mip::Model *model);
void oVarR(mip::Model *model);
void lVarR(mip::Model *model);
void hlastEhfirstE2VarR(mip::Model *model);
void hRTGVarR(mip::Model *model);
void hRTGTVarR(mip::Model *model);
void fVarR(mip::Model *model);
void networkArcsVarR(mip::Model *model);

/* ==== Decoding ============================================================ */

/* A variable counts as set when its value exceeds this. */
const double IN_USE = 0.0001;

/* Build a new solution of instance from the values of the x variables
   (decodeXVar2: and of the y variables, for events that got no meet from
   x) and store it in soln.  When the model has no solution the layer's
   error passes on and soln is left as it was. */
void decodeXVar();
void decodeXVar2();

/* ==== Linking rows ======================================================== */

/* Every row builder below takes the model, finds each variable it needs by
   its name (a missing one raises the layer's error, which is not caught),
   adds its rows under their names, appends each row to its module vector
   and returns nothing.  None applies pending changes or prints.  Rows
   whose sums have no terms are added all the same unless said otherwise.

   preassignedConstr: "preassigned(x(...))": x == 1, for the full-length
     subevents of an event with a preassigned time, per slot with a
     preassigned resource; into preassigned.
   onlyOneStartingTimeConstr: "onlyOneStartingTime(s,K)": the x of
     subevent s and slot K over its start times and candidates <= 1.
   preassignedWCutConstr: "preassignedW(s,K,r)": 1 == w(s,K,r) for every
     subevent and slot preassigned r; into linkXY.  Nothing calls it.
   startingTimesConstr: "startingTimes(s,t)": y(s,t) == 0 where s would
     run past the last time, and also at every time but the preassigned one
     of an event with a preassigned time.
   linkXYConstr: "linkXY(s,t)": the x of s at start time t == n * y(s,t),
     n the event's number of slots.
   linkXWConstr: "linkXW(s,K,r)": the x of s, K and r over the start times
     == w(s,K,r).
   linkWUConstr: "linkWU(s,K)": the w of an open slot <= u(s).
   linkYUConstr: "linkYU(s)": the y of s over every time <= u(s).
   subeventsNotActiveConstr: "subeventsNotActive(s)": the y of s plus the
     w of its open slots >= u(s).
   subeventsSumDurationConstr: "subeventsSumDuration(E)": the durations
     times the u of E's subevents == E's duration. */
void preassignedConstr(mip::Model *model);
void onlyOneStartingTimeConstr(mip::Model *model);
void preassignedWCutConstr(mip::Model *model); /* unreached */
void startingTimesConstr(mip::Model *model);
void linkXYConstr(mip::Model *model);
void linkXWConstr(mip::Model *model);
void linkWUConstr(mip::Model *model);
void linkYUConstr(mip::Model *model);
void subeventsNotActiveConstr(mip::Model *model);
void subeventsSumDurationConstr(mip::Model *model);

/* The pricing forms of the rows above, for the model of one resource of
   Id resourceId.  Unless said otherwise a P form adds, at every event
   that has a slot preassigned resourceId, the base builder's complete
   rows of that event (every subevent, slot, time and candidate, not only
   those of resourceId), under the same names and into the same vector,
   once per such slot; an event without such a slot gets none.
   startingTimesConstrP: also the rows that hold a time-preassigned event
     at its time.
   linkXWConstrP: at an event with a preassigned time, a slot preassigned
     another resource gets its row with no x term, 0 == w(s,K,r).
   linkWUConstrP: every event, every row of linkWUConstr, with the w term
     of resourceId alone, so 0 <= u(s) where resourceId is no candidate. */
void onlyOneStartingTimeConstrP(mip::Model *model, std::string resourceId);
void startingTimesConstrP(mip::Model *model, std::string resourceId);
void linkXYConstrP(mip::Model *model, std::string resourceId);
void linkXWConstrP(mip::Model *model, std::string resourceId);
void linkWUConstrP(mip::Model *model, std::string resourceId);
void linkYUConstrP(mip::Model *model, std::string resourceId);
void subeventsNotActiveConstrP(mip::Model *model, std::string resourceId);
void subeventsSumDurationConstrP(mip::Model *model, std::string resourceId);

/* Occupancy and busy times.
   linkXVConstr, linkXQConstr: "linkXV(t,r)" / "linkXQ(t,r)": the x of
     every slot r can fill, at every start from which its subevent covers
     t, == v(t,r) / q(r,t).
   linkVQConstr: "linkVQ(r,t)": M * q(r,t) >= v(t,r), M the number of
     subevents.  linkVQ2Constr: "linkVQ2(r,t)": q(r,t) <= v(t,r).
   linkQPConstr: "linkQP(r,g,t)": p(r,g) >= q(r,t) per time t of g.
   linkQP2Constr: "linkQP2(r,g)": -(the q of r over g) <= -p(r,g).
   linkQPBusyGroupsConstr: the rows of both, in that order, for the time
     groups not of kind Day that some cluster busy times or limit busy
     times constraint lists; the flow network ties the p of the Days.
     Its P form: the same rows of the resource of Id resourceId alone. */
void linkXVConstr(mip::Model *model);
void linkXQConstr(mip::Model *model);
void linkVQConstr(mip::Model *model);
void linkVQ2Constr(mip::Model *model);
void linkQPConstr(mip::Model *model);
void linkQP2Constr(mip::Model *model);
void linkQPBusyGroupsConstr(mip::Model *model);
void linkQPBusyGroupsConstrP(mip::Model *model, std::string resourceId);

/* The pricing forms of the occupancy rows, for the model of the resource
   of Id resourceId.  linkXVConstrP: every row of linkXVConstr, but only
   the rows of resourceId hold x terms, so every other resource's
   occupancy is held at 0.  linkXQConstrP: the rows of linkXQConstr of
   resourceId alone; no row for any other resource. */
void linkXVConstrP(mip::Model *model, std::string resourceId);
void linkXQConstrP(mip::Model *model, std::string resourceId);

/* ==== Cuts ================================================================ */

/* linkXYCutConstr: "linkXYCut(s,t)": the x of the open slots of s at t ==
     (number of open slots) * y(s,t), where some open slot has a candidate;
     into linkXY.
   linkXYCut2Constr: "linkXYCut2(s,t)": x(s,t,K,r) == y(s,t) per slot
     preassigned r and start time; into linkXY.  Nothing calls it.
   qCutConstr, qCutConstrForR (one resource, by instance index): the busy
     times Q(r) of r against D(r), the summed durations of the events with
     a slot preassigned r, and T, the number of times; into linkVQ.  With
     alternativeAC: "cutQ(r)" Q == D when r has no open slot (a slot
     without a preassigned resource of r's type), else "cutQ(r)" Q >= D
     and "cutQUB(r)" Q <= T.  Without: "cutQ(r)" Q <= D when r has no open
     slot, else "cutQUB(r)" Q <= T alone. */
void linkXYCutConstr(mip::Model *model);
/* linkXYCutConstrP: the rows of linkXYCutConstr at every event and at the
   same points (where some open slot has a candidate), right sides
   unchanged, with the x terms of the candidate of Id resourceId alone;
   where it is no candidate the row reads 0 == (open slots) * y(s,t). */
void linkXYCutConstrP(mip::Model *model,
  std::string resourceId);                /* unreached */
void linkXYCut2Constr(mip::Model *model); /* unreached */
void qCutConstr(mip::Model *model);
void qCutConstrForR(mip::Model *model, int resourceIndex);

/* The cluster busy times cut of the linear relaxation, into
   clusterBusyTimesCut: when config.hasClusterBusyTimes is set, per cluster
   busy times constraint c that the phase prices (config.isFeasible) and
   whose time groups are all Days that together hold every time, and per
   resource r of it, "clusterBusyTimesCut(c,r)": the p(r,g) of c's time
   groups >= the days r's work needs, T the number of times of the longest
   Day.  For a resource of c's groups the work is the sum of d(s)/T u(s)
   over the w(s,K,r) of w whose slot K is preassigned r; for a resource c
   names directly it is the ceiling of D/T, D the summed durations of the
   events once per slot preassigned r, in single precision.  Without a Day
   holding a time, the first priced constraint prints "Skipping cluster
   busy times cut: could not identify number of times per day (TimeGroups
   related to Days are absent)." and no cut is added.
   clusterBusyTimesCutConstrP: the same, whatever the flag and the phase,
   for the resource of Id resourceId alone. */
void clusterBusyTimesCutConstr(mip::Model *model);
void clusterBusyTimesCutConstrP(mip::Model *model,
  std::string resourceId); /* unreached */

/* ==== MIP start =========================================================== */

/* loadSolution, loadSolution2 and the presolved copy's start are declared
   with the model build below, beside the drivers that call them. */

/* ==== Objective ========================================================== */

/* zVar, zVarR: the objective variable "z", integer (continuous), 0 ..
   infinity, objective coefficient 1, into z.  zHardVar, zHardVarR: "zHard"
   alike with objective coefficient 0, into zHard; no strategy calls them.
   zConstr: the row "z": the sum of f(c) over the constraints that pass the
   phase gate, in index order, == z; into zCon.  It finds both by name, so
   it runs after fVar, zVar and an update. */
void zVar(mip::Model *model);
void zVarR(mip::Model *model);
void zHardVar(mip::Model *model);  /* unreached */
void zHardVarR(mip::Model *model); /* unreached */
void zConstr(mip::Model *model);

/* ==== Penalty template ==================================================== */

/* One main row of a point: the row is deviation (sense) 0 while its
   constraint is strict, deviation (sense) the point's slack while it is
   priced. */
struct PenaltyRow {
  std::string name;               /* the whole row name */
  mip::LinExpr deviation;         /* D */
  char sense;                     /* mip::EQUAL or mip::LESS_EQUAL */
  std::vector<mip::Constr> *rows; /* the row family's vector */
};

/* How every row family prices one constraint c.  Made per constraint
   with the family's label (2, 3, 4a, ... 17); then Point for each point
   in the family's order, then Finish.  The phase gate decides:
   strict (required, feasible phase): each main row D (sense) 0 and
     nothing else;
   skipped (soft, infeasible phase): nothing at all, not even the cost
     link; a family need not build the deviations then;
   priced (otherwise): each main row D (sense) s, s the slack
     "s<label>(c,P)", then the cost step on s.
   The cost step compares c's cost-function text with "Sum", "Linear",
   "SumSteps", "Step", "SumSquares", "Quadratic" in that order:
   linear: the cost gains s;
   step: it gains u = "u<label>(c,P)", with "linkS<label>U(c,P)":
     1000 u >= s;
   quadratic: with the one-hot v_i = "s<label>i(c,P,i)", i < n = the
     length of iValues, and the overflow o = "s<label>o(c,P)", it gains
     sum i*i v_i + (2n-1) o, with "linkS<label>I(c,P)": sum i v_i + o = s,
     "linkS<label>I2(c,P)": sum v_i = 1 and "linkS<label>O(c,P)":
     o <= 1000 v_(n-1).  A deviation e costs e*e up to n and
     (n-1)^2 + (2n-1)(e-n+1) beyond, so a large one keeps the model
     solvable at a price below its true cost;
   any other text: nothing, the slack is free.
   Finish adds "linkS<label>F(c)": weight * cost == f(c) when c is priced.

   A family whose engine monitor sums the deviations of several points
   before it applies the cost function brackets those points with
   BeginMonitor and EndMonitor: under a step or quadratic cost their main
   rows are added as above, but the cost step runs once, at EndMonitor, on
   the sum of their slacks, with the companions (u, v_i, o) of the first
   of them; the other points' companions enter no row.  Under a linear
   cost the two are the same and the points are priced one by one.

   A monitor that adds two kinds of deviation of one point (split events:
   the amount and the unwanted durations) is priced by one family: its
   Point names the other family's label as alsoCosted, and the cost step
   runs on the sum of the two slacks of the point, "s<label>(c,P)" and
   "s<alsoCosted>(c,P)".  The other family writes its main rows with
   RowsOnly (strict, or with its slack, under the same gate) and never
   calls Finish, so that its companions and cost link enter no row. */
class PenaltyConstraint {
public:
  PenaltyConstraint(mip::Model *model, const char *label, ZOR_CONSTRAINT c);
  PenaltyConstraint(mip::Model *model, const char *label, const std::string &id,
    bool required, int weight, const std::string &costText);

  bool strict() const { return required_ && feasible; }
  bool priced() const { return required_ != feasible; }
  bool skipped() const { return !required_ && !feasible; }

  /* fields: the point's fields after c's Id.  share: the part of the
     point's cost this visit adds, for a point that a family visits more
     than once on purpose (link events: once per event of the group, each
     visit 1/n); inside a monitor the slack enters the monitor's sum
     times share. */
  void Point(const std::vector<std::string> &fields,
    std::vector<PenaltyRow> rows, const char *alsoCosted = NULL,
    double share = 1.0);
  void RowsOnly(const std::vector<std::string> &fields,
    std::vector<PenaltyRow> rows);
  void BeginMonitor();
  void EndMonitor();
  void Finish();

private:
  bool MainRows(const std::vector<std::string> &fields,
    std::vector<PenaltyRow> &rows, mip::Var *slack);
  void CostStep(const std::vector<std::string> &fields,
    const mip::LinExpr &slack, double share);
  std::vector<std::string> Fields(const std::vector<std::string> &fields,
    const std::string *last = NULL) const;

  mip::Model *model_;
  std::string label_, id_, costText_;
  bool required_;
  int weight_;
  mip::LinExpr cost_;
  bool inMonitor_, monitorHasPoint_;
  std::vector<std::string> monitorFirst_;
  mip::LinExpr monitorSum_;
};

/* ==== Constraint rows ===================================================== */

/* assignTimeConstr: per assign time constraint and event of it (those it
   names, then those of its event groups) the row "assignTimes(c,E)":
   duration(E) - sum over times t and E's subevents s of d(s) y(s,t), == 0
   or == s3(c,E); penalty family 3. */
void assignTimeConstr(mip::Model *model);

/* assignResourceConstr: per assign resource constraint, event of it (those
   it names, then those of its event groups) and slot of the event with
   c's role (the empty role when it has none) and no preassigned resource,
   the row "assignResources(c,E,K)": duration(E) - sum over E's subevents
   s and the resources r of the slot's type of d(s) w(s,K,r), == 0 or ==
   s2(c,E,K); penalty family 2. */
void assignResourceConstr(mip::Model *model);

/* preferResourcesConstr: per prefer resources constraint, event of it and
   slot of the event with c's role and no preassigned resource, the row
   "preferResources(c,E,K)": the sum over E's subevents s and the
   resources r of the slot's type that c neither names nor holds in one
   of its resource groups of d(s) w(s,K,r), == 0 or == s6(c,E,K); penalty
   family 6. */
void preferResourcesConstr(mip::Model *model);

/* splitEventsAmountConstr: per split events constraint and event of it
   the rows "splitEventsAmountLB(c,E)": a - N <= 0 or <= s4a(c,E) and
   "splitEventsAmountUB(c,E)": N - b <= 0 or <= s4a(c,E), N the sum of the
   u of E's subevents, a and b the constraint's least and greatest amount;
   penalty family 4a, whose cost step runs per event on s4a(c,E) +
   s4b(c,E) and whose "linkS4aF(c)" is the constraint's only cost link.
   splitEventsDurationConstr: per split events constraint and event the
   row "splitEventsDuration(c,E)": the u of E's subevents whose duration
   lies outside the constraint's durations == 0 or == s4b(c,E); no cost
   step and no cost link of its own. */
void splitEventsAmountConstr(mip::Model *model);
void splitEventsDurationConstr(mip::Model *model);

/* distributeSplitEventsConstr: per distribute split events constraint and
   event of it the rows "distributeSplitEventsAmmountLB(c,E)": m - N and
   "distributeSplitEventsAmmountUB(c,E)": N - M, each <= 0 or <= s5(c,E),
   N the sum of the u of E's subevents of the constraint's duration;
   penalty family 5.
   distributeSplitEventsConstrP: the same at the events that have an event
   resource preassigned the resource of Id resourceId, once per such event
   resource; every priced constraint still gets its cost link. */
void distributeSplitEventsConstr(mip::Model *model);
void distributeSplitEventsConstrP(mip::Model *model, std::string resourceId);

/* preferTimesConstr: per prefer times constraint and event of it the row
   "preferTimes(c,E)": the sum over E's subevents s of the constraint's
   duration (any, when it is 0) and the instance times t it does not
   prefer of d(s) y(s,t), == 0 or == s7(c,E); penalty family 7. */
void preferTimesConstr(mip::Model *model);

/* linkWKConstr: per avoid split assignments constraint, event group g of
   it, event E of g, subevent s of E and instance resource r the row
   "linkWK(c,g,E,s,r)": the w(s,K,r) of E's slots K of the constraint's
   role that are preassigned r, or have no preassigned resource and are
   of r's type, <= k(c,g,r); in both phases.
   avoidSplitAssignmentsConstr: per constraint and event group the row
   "avoidSplitAssignments(c,g)": the k(c,g,r) over every instance resource
   less 1, <= 0 or <= s8(c,g); penalty family 8. */
void linkWKConstr(mip::Model *model);
void avoidSplitAssignmentsConstr(mip::Model *model);

/* spreadEventsConstr: per spread events constraint, event group g and
   limited time group tg of its time spread the rows
   "spreadEventsLB(c,g,tg)": min - n and "spreadEventsUB(c,g,tg)": n - max,
   each <= 0 or <= s9(c,g,tg), n the y of the subevents of g's events over
   the times of tg; penalty family 9, one monitor per event group as the
   engine costs it. */
void spreadEventsConstr(mip::Model *model);

/* avoidClashesConstr: per avoid clashes constraint, resource of it (those
   of its resource groups, then those it names) and time, the row
   "avoidClashes(c,r,t)": v(t,r) - 1 <= 0 or <= s12(c,r,t); penalty family
   12, one monitor per resource as the engine costs it.
   avoidClashesConstrP: the same for the resource of Id resourceId alone;
   every priced constraint still gets its cost link. */
void avoidClashesConstr(mip::Model *model);
void avoidClashesConstrP(mip::Model *model, std::string resourceId);

/* Link events, per link events constraint that linkEventsByIndicators
   takes, event group g of it (in its order), event E of g and instance
   time t, in both phases:
   linkYOConstr: per subevent s of E "linkYO(c,E,s,t)": the y(s,t') over
     the starts t' from which s covers t <= o(c,E,t).
   linkYO2Constr: "linkYO2(c,E,t)": the same sums over every subevent of
     E >= o(c,E,t).
   linkOLConstr: "linkOL(c,g,E,t)": l(c,g,t) >= o(c,E,t).
   linkEventsConstr: "linkEvents(c,g,E,t)": l(c,g,t) - o(c,E,t) <= 0 or
     <= s10(c,g,t); penalty family 10, each of the n visits of (g,t)
     adding 1/n of its cost, one monitor per event group as the engine
     costs it.  A group without events adds nothing.
   linkEventsAlternativeConstr: per required link events constraint while
     feasible, event group g with a first event E0, position k of E0's
     subevents and later event E of g that has a k-th subevent s:
     "linkEventsAlternative(c,g,s0,s,t)": y(s0,t) == y(s,t), s0 E0's k-th
     subevent, at the preassigned time of E0 (else of E) alone when one of
     them has one, else at every time.  The drivers call it instead of
     the four above when config.formAlternativeLE is not 0; those then
     take the priced constraints only. */
void linkYOConstr(mip::Model *model);
void linkYO2Constr(mip::Model *model);
void linkOLConstr(mip::Model *model);
void linkEventsConstr(mip::Model *model);
void linkEventsAlternativeConstr(mip::Model *model);

/* Order events, per order events constraint and event pair (E1, E2),
   positions counted from 1 (time index i is position i + 1), d the
   duration of a subevent, T the number of times:
   linkYHLASTEConstr: per subevent s of E1 and time t
     "linkYHLASTE(c,E1,s,t)": (i+1) y(s,t) + d <= hlastE(c,E1); when the
     pair's maximum separation is below T also "linkLastE(c,E1)": the
     lastE(c,E1,s,t) sum to 1, per s and t "linkLastEY(c,E1,s,t)":
     lastE(c,E1,s,t) <= y(s,t), and "linkHLASTEUB(c,E1)": hlastE(c,E1)
     <= the sum of (i+1+d) lastE(c,E1,s,t); these three are left out
     when E1 has no subevent, which would leave no choice to sum to 1.
   linkYHFIRSTE2Constr: per subevent s of E2 and time t
     "linkYHFIRSTE2(c,E2,s,t)": T - (T-(i+1)) y(s,t) >= hfirstE2(c,E2);
     below T likewise "linkFirstE2(c,E2)", "linkFirstE2Y(c,E2,s,t)" and
     "linkHFIRSTE2LB(c,E2)": hfirstE2(c,E2) >= the sum of (i+1)
     firstE2(c,E2,s,t).
   So hlastE is the position just after E1's last-ending piece and
   hfirstE2 the position of E2's first piece, and their difference the
   pair's separation.  Both append to their own row vector.
   orderEventsConstr: "orderEventsLB(c,E1,E2)": B - (hfirstE2 - hlastE)
     and "orderEventsUB(c,E1,E2)": (hfirstE2 - hlastE) - A, each <= 0 or
     <= s11(c,E1,E2), B and A the pair's minimum and maximum separation;
     penalty family 11. */
void linkYHLASTEConstr(mip::Model *model);
void linkYHFIRSTE2Constr(mip::Model *model);
void orderEventsConstr(mip::Model *model);

/* avoidUnavailableTimesConstr: per avoid unavailable times constraint and
   resource of it (those of its resource groups, then those it names) the
   row "avoidUnavailableTimes(c,r)": the q(r,t) of the constraint's times,
   each time once in the order of its first appearance (the times of its
   time groups, then its own), <= 0 or <= s13(c,r); penalty family 13.
   For a resource the constraint names directly a missing q of its own
   times prints "Exception on IP solver: ", the message and the q name on
   two lines, and the point keeps the terms gathered before it.
   clusterBusyTimesConstr: per cluster busy times constraint and resource
   "clusterBusyTimesLB(c,r)": min - sum of p(r,g) and
   "clusterBusyTimesUB(c,r)": sum of p(r,g) - max over its time groups g,
   each <= 0 or <= s15(c,r); penalty family 15.
   limitBusyTimesConstr: per limit busy times constraint, resource and
   time group g of n times, with N = max(n, min),
   "limitBusyTimesLB(c,r,g)": min - N (1 - p(r,g)) - sum of q(r,t) and
   "limitBusyTimesUB(c,r,g)": sum of q(r,t) - max - N (1 - p(r,g)), each
   <= 0 or <= s16(c,r,g); penalty family 16, one monitor per resource
   visit as the engine costs it.
   The P forms do the same for the resource of Id resourceId alone;
   every priced constraint still gets its cost link. */
void avoidUnavailableTimesConstr(mip::Model *model);
void avoidUnavailableTimesConstrP(mip::Model *model, std::string resourceId);
void clusterBusyTimesConstr(mip::Model *model);
void clusterBusyTimesConstrP(mip::Model *model, std::string resourceId);
void limitBusyTimesConstr(mip::Model *model);
void limitBusyTimesConstrP(mip::Model *model, std::string resourceId);

/* limitWorkloadConstr: per limit workload constraint and resource of it
   (those of its resource groups, then those it names) the rows
   "limitWorkloadLB(c,r)": min - W and "limitWorkloadUB(c,r)": W - max,
   each <= 0 or <= s17(c,r), W the sum over the events e with subevents,
   their start times t, their subevents s and the slots K of e that r can
   fill of d(s) * workload(K) / duration(e) * x(s,t,K,r); penalty family
   17.  The P form does the same for the resource of Id resourceId alone;
   every priced constraint still gets its cost link.  With fromBusy, for
   a model without x, W is the sum of q(r,t) over the instance times,
   one unit per busy time, and a resource that fills some slot whose
   workload is not its event's duration gets no rows. */
void limitWorkloadConstr(mip::Model *model);
void limitWorkloadConstrP(mip::Model *model, std::string resourceId,
  bool fromBusy = false);

/* Limit idle times, per limit idle times constraint; k(t) is the position
   of time t, its index plus 1.
   By first and last busy position, per instance resource r and time group
   g of the constraint, whatever the phase:
   linkQHfirstRTGConstr: per time t of g "linkQHfirstRTG(r,g,t)":
     L - (L - k(t)) q(r,t) >= hfirstRTG(r,g), L the position of g's last
     time.
   linkQHlastRTGConstr: per time t of g "linkQHlastRTG(r,g,t)":
     k(t) q(r,t) <= hlastRTG(r,g).
   linkHRTGHfisrtHlastConstr: "linkHRTGHfirstHlast(r,g)": hlastRTG(r,g) -
     hfirstRTG(r,g) + 1 - the q(r,t) of g == hRTG(r,g).
   limitIdleTimesConstr: per resource of the constraint (those of its
     resource groups, then those it names) "limitIdleTimesLB(c,r)": min -
     H and "limitIdleTimesUB(c,r)": H - max, each <= 0 or <= s14(c,r), H
     the hRTG(r,g) of its time groups; penalty family 14.
   By idle indicators:
   linkQHRTGTConstr: per resource of the constraint (those it names, then
     those of its resource groups), time group g and positions i < j < k
     of g "linkQHRTGT(r,g,t_j,t_i,t_k)": q(r,t_i) - q(r,t_j) + q(r,t_k) -
     1 <= hRTGT(r,g,t_j).
   linkQHRTGTOutsideDaysConstr: the same for the time groups not of kind
     Day alone; the flow network ties the indicators of the Days.
   limitIdleTimes2Constr: as limitIdleTimesConstr with H the hRTGT(r,g,t)
     of every time t of its time groups, fetched also where the phase
     adds no row.
   The P forms do the same for the resource of Id resourceId alone; every
   priced constraint still gets its cost link. */
void linkQHfirstRTGConstr(mip::Model *model);
void linkQHfirstRTGConstrP(mip::Model *model, std::string resourceId);
void linkQHlastRTGConstr(mip::Model *model);
void linkQHlastRTGConstrP(mip::Model *model, std::string resourceId);
void linkHRTGHfisrtHlastConstr(mip::Model *model);
void linkHRTGHfisrtHlastConstrP(mip::Model *model, std::string resourceId);
void limitIdleTimesConstr(mip::Model *model);
void limitIdleTimesConstrP(mip::Model *model, std::string resourceId);
void linkQHRTGTConstr(mip::Model *model);
void linkQHRTGTConstrP(mip::Model *model,
  std::string resourceId); /* unreached */
void linkQHRTGTOutsideDaysConstr(mip::Model *model);
void linkQHRTGTOutsideDaysConstrP(mip::Model *model, std::string resourceId);
void limitIdleTimes2Constr(mip::Model *model);
void limitIdleTimes2ConstrP(mip::Model *model, std::string resourceId);

/* The per-day flow network, per instance resource and Day time group d
   with times t_0 .. t_(n-1), into flowConservation: "flowConservation(r,d)"
   p(r,d) + a(r,d,SKIPDAY) == 1; per k "flowConservationUnmeaningful1(r,t_k)"
   (k >= 1) INPUT(t_k) + OUTPUT(t_(k-1)) <= 1,
   "flowConservationUnmeaningful2a(r,t_k)" (1 <= k <= n-2) INPUT(t_k) +
   hRTGT(r,d,t_k) <= 1, "flowConservationUnmeaningful2b(r,t_k)" (k >= 2)
   OUTPUT(t_(k-1)) + hRTGT(r,d,t_(k-1)) <= 1, at k = n-1
   "flowConservationEND(r,d)" the arcs into the end node == OUTPUT(t_(n-1)),
   and the node balance "flowConservation(r,t_k)" == 0; then the sink
   "flowConservation(r,d)": the OUTPUT arcs + SKIPDAY == 1 and the busy
   node "flowConservation3(r,d)": p(r,d) - the INPUT arcs == 0.
   networkFlowConsevationConstr: assignment arcs q(r,t) (busy-time form).
   networkFlowConsevationConstr2: assignment arcs x(s,t,K,r) of the
     subevents of the events with a slot K preassigned r, from every start
     t in d (their preassigned time alone, when they have one) from which
     they end within d (start form).
   The P forms build the network of the resource of Id resourceId alone. */
void networkFlowConsevationConstr(mip::Model *model);
void networkFlowConsevationConstr2(mip::Model *model); /* unreached */
void networkFlowConsevationConstrP(mip::Model *model, std::string resourceId);
void networkFlowConsevationConstrP2(mip::Model *model,
  std::string resourceId); /* unreached */

/* ==== Fix-and-optimize =================================================== */

/* generateResourcesGraph: resourcesGraph afresh, per instance resource r
   the (Id, weight) of every resource preassigned beside r to an event
   that has r preassigned, weight the summed durations of those events,
   in order of first appearance.
   getResourceIndex: the index of the first instance resource of that Id,
   -1 when none has it.
   gatherViolations: resourcesViolations (one per resource) afresh from
   the slack values above 1e-4 of the model's solution, each times the
   weight of the first constraint of its Id (1 when none has it), added
   to the resources its name designates: those preassigned to the event
   (s2 to s7) or to the events of the event group (s8 to s10) it names,
   or the resource it names (s12 to s17); s11 is not gathered.
   generateProbabilities: resourcesProbabilities as cumulative widths
   (violation + m) / (n m + V), m = config.formfixoptMinviolation, V the
   summed positive violations; uniform (i+1)/n when n m + V is 0.
   generateProbabilities2: appends n zeros, then sets entry j to the
   running sum of the values up to j over the summed positive values,
   where value j is not 0.  Nothing calls it. */
void generateResourcesGraph();
int getResourceIndex(const std::string &id);
void gatherViolations();
void generateProbabilities();
void generateProbabilities2(const std::vector<double> &values); /* unreached */

/* The neighbourhood loop on model, which holds the whole program with
   the start loaded.  Runs until less than a second of the run remains, a
   solve's objective is config.lb or 0, or the whole problem is solved to
   optimality; prints "Chosen resource: ", the chosen Ids, "#Resources: ",
   "#Events: ", "#Vars(x): ", "#Remaining time: " and "updateProbs".  Every
   solve gets min(config.formTimelimit, the remaining whole seconds).
   Returns true when some solve found a solution; then the kept values
   (keptX, keptY, decodeFromKept) say what to decode.  When model is
   presolvedModel, x and y are reached through presolvedX and presolvedY,
   kept by their positions in x and y, and a variable the copy lacks is
   passed over (kept as mip::UNDEFINED). */
bool resourceNeighborhoodIlimitedSmart(mip::Model *model);

/* Fix every x: to its start value (n1EventsOPT, 1 exactly or 0) or to its
   kept value (n1Events2OPT, above 1e-4 or not, which also becomes its
   start); then free the x of the events (and of the events the start
   could not name), and when the instance has an assign resource
   constraint the x that name the resources; print "#Vars(x): " with the
   number of event x freed. */
void n1EventsOPT(std::vector<int> events, std::vector<int> resources,
  mip::Model *model);
void n1Events2OPT(std::vector<int> events, std::vector<int> resources,
  mip::Model *model);

/* ==== Model build ========================================================= */

/* Empties the subevent tables and builds the whole model of the current
   module data on model: subevents, variables, update, rows, printing the
   progress lines "-1" .. "40" before their builders, each flushed. */
void buildModel(mip::Model *model);

/* The same build in the older form: the valid-only subevents for every
   non-zero config.formCutinfeasiblesubevents, v and its linking and avoid
   clashes rows always, p tied to q by linkQP and linkQP2 always, no flow
   network nor q cut, the cluster busy times cut (with config.formCuts and
   config.hasClusterBusyTimes) before the cluster busy times rows, and the
   idle-time triples over every time group.  It reads not alternativeAC,
   which the older driver keeps false. */
void buildModelOld(mip::Model *model); /* unreached */

/* The same for the linear relaxation, with the same progress lines: the
   continuous twins of every variable builder; the valid subevents for
   any non-zero config.formCutinfeasiblesubevents; the flow network
   always (its arcs, its rows, and the busy-group and idle-indicator rows
   outside the Days that go with it); the cluster busy times cut before
   the cluster busy times rows when config.formCuts and
   config.hasClusterBusyTimes are set. */
void buildRelaxation(mip::Model *model);

/* The last linear relaxation's solve: its status and, at status 2
   (mip::STATUS_OPTIMAL), its objective value; the seconds it took.
   status is 0 before any solve and when the last relaxation returned
   before solving.  For benchmarks and tests. */
struct RelaxationSolve {
  int status;
  double objective;
  double seconds;
};
extern RelaxationSolve lastRelaxation;

/* The relaxation's solve gets at most this many seconds (never more than
   the run has left); 1e100 at process start.  For tests. */
extern double relaxationLimitCap;

/* Builds and solves the linear relaxation of ins without a start, in the
   phase of cfg.isFeasible, with cfg's settings and the presence flags of
   ins, writing "<stem>.lp" beside cfg.xml as the driver does; returns
   lastRelaxation (status 0 when no time was left).  For benchmarks and
   tests, to bound instances without a published solution too. */
RelaxationSolve relaxationBound(ZOR_INSTANCE ins,
  const Config &cfg); /* unreached */

/* The path of the model files less their suffix: xml less a final
   ".xml". */
std::string modelFileStem(const std::string &xml);

/* Writes model to path (".lp" or ".ilp").  A file that cannot be written
   is no reason to stop: the warning "zor: warning: cannot write model
   file", the path in quotes, ": ", the reason and "; the solve goes on"
   goes to standard error and the caller carries on.  Other errors of the
   layer pass on. */
void writeModelFile(mip::Model *model, const std::string &path);

/* True when some event without event resources has a subevent: its meets
   come from its y variables alone, so decoding needs decodeXVar2. */
bool slotlessEventHasSubevent();

/* Completes s in place and sets the start values of the x variables: 1 on
   every x that an assignment of s names, 0 on every other x of the model.
   A meet without a time gets the accepted time that makes s cheapest (the
   earliest of equally cheap ones), printing "Asst time: " and its Id; a
   task without a resource whose slot has no preassigned one gets the
   accepted resource of its type that makes s cheapest, printing "Asst
   resource: " and its Id.  When nothing is accepted the meet (the task)
   stays as it is and names nothing.  A start value that the model refuses
   prints the x name, " 1 " or " 2 ", and the layer's message.  An event
   one of whose assignments names no x is marked in startlessEvents, and
   its x that no assignment named keep no start value (mip::UNDEFINED).
   The meets of an event of one duration are numbered 1, 2, ... in the
   order of sortMeetsByStart. */
void loadSolution(ZOR_SOLN s, mip::Model *model);

/* The start of a presolved copy of the model, by name; x, y and w hold
   the handles of the model it was made from.  Completes s in place by
   random draws (rand): a meet without a time draws an instance time,
   printing "Asst time: " and its Id when the meet takes it; each task of
   the event being named whose slot has no preassigned resource and that
   holds none draws a resource of the slot's type, printing "Asst
   resource: " and its Id when the task takes it.  With nothing to draw
   from nothing is drawn.  Every meet without a time draws in every
   event's turn, in solution order; a meet's resources are drawn in its
   event's turn right after its time.  Then sets the start value 1 on the
   y, w and x that the assignments name, numbering each event's meets as
   loadSolution does, and 0 on every other x, y and w that model holds,
   but those of events marked in startlessEvents: an event with a meet
   that has no time to name it by (nor a preassigned one), or with a task
   left without a resource.  Names model lacks, and every other failure
   of the layer on one variable, are passed over in silence.  Applies the
   pending changes before it returns. */
void loadSolution2(ZOR_SOLN s, mip::Model *model);

/* Makes presolved the model fix-and-optimize reaches by name, and builds
   presolvedX and presolvedY for it; NULL empties them. */
void mapPresolvedModel(mip::Model *presolved);

/* Fixes every x, then y, then w of target (the model whose handles the
   vectors hold) to 1 when its namesake in source has a value above
   IN_USE, else to 0.  A name missing from either model leaves the
   variable as it is; any other failure of the layer passes on. */
void fixAndLoadSoln2OriginalModel(mip::Model *source, mip::Model *target);

/* Fixes every x and y of the model the vectors' handles belong to at its
   kept value (keptX, keptY), 1 when above IN_USE, else 0; a value never
   known (mip::UNDEFINED) leaves the variable as it is. */
void fixKeptInOriginalModel();

/* Puts the meets of one event into the order the MIP starts number them
   in: by increasing index of their assigned start time, meets without a
   time after those with one, ties kept in the given order.  Numbering
   each duration's meets in this order gives two linked events that run
   at the same times the same serial numbers at the same times. */
void sortMeetsByStart(std::vector<ZOR_MEET> *meets);

/* ==== Operations without a caller ======================================== */

/* The four fields of an x name "x(subevent,time,key,resource)". */
std::vector<std::string> xNameFields(const std::string &name);

/* The bound settings that the release steps and the time loops share.
   fixByStart: 1 when v's start value is exactly 1, else 0 (LB then UB
   when fixing at 1, UB then LB at 0).  fixBySolution: 1 when value
   exceeds 1e-4, else 0.  freeVar: LB 0, then UB 1. */
void fixByStart(mip::Var v);
void fixBySolution(mip::Var v, double value);
void freeVar(mip::Var v);

/* Release steps that find their x by name: each parses the event Id (the
   subevent name before its first "|") and the resource Id (the fourth
   field) out of every x name, fetches the variable by name for each bound
   it sets and fixes or frees it; the lists are compared as exact text.
   Fixing by start puts an x whose start value is exactly 1 at 1 and every
   other at 0; fixing by solution puts an x whose solution value exceeds
   1e-4 at 1 and every other at 0; freeing gives the bounds 0 and 1, and
   in the later-solve steps first sets the start value to the solution
   value.
   n1Events: frees the x of the listed events, fixes the rest by start.
   n1EventsOPT: also frees the x of the listed resources (whatever the
     instance holds).
   n1Events2, n1Events3, n1Events22: as n1Events, fixing by solution;
     n1Events3 reads the solution value through the handle fetched by
     name.
   n1Events2OPT: as n1EventsOPT, fixing by solution; counts the event
     matches only.
   n1Events, n1EventsOPT, n1Events2 and n1Events2OPT print
   "#Vars(x): freed/number of x"; n1Events3 and n1Events22 "#vars: freed".
   The later-solve steps need a solved model (the layer's error
   otherwise). */
void n1Events(const std::vector<std::string> &events, mip::Model *model);
void n1EventsOPT(const std::vector<std::string> &events,
  const std::vector<std::string> &resources, mip::Model *model);
void n1Events2(const std::vector<std::string> &events, mip::Model *model);
void n1Events2OPT(const std::vector<std::string> &events,
  const std::vector<std::string> &resources, mip::Model *model);
void n1Events3(const std::vector<std::string> &events, mip::Model *model);
void n1Events22(const std::vector<std::string> &events, mip::Model *model);

/* The twins over y and w, by instance event and resource index: fix
   every y and every w by start (n1Events2OPT2: every y by solution),
   then free the y that yIndexByEvent lists for each event, counting them,
   and, when config.hasAssignResource is set, the w that wIndexByResource
   lists for each resource; n1Events2OPT2 first sets each freed variable's
   start value to its solution value.  They reach the variables through
   the vectors y and w, so any model will do.  Print "#Vars(x): freed/number
   of x". */
void n1EventsOPT2(const std::vector<int> &events,
  const std::vector<int> &resources, mip::Model *model);
void n1Events2OPT2(const std::vector<int> &events,
  const std::vector<int> &resources, mip::Model *model);

/* Neighbourhood loops over events chosen by resource or at random.  Each
   releases with n1Events on its first solve and n1Events2 on later ones
   and leaves the last solve's solution in the model.  The preassigned
   events of a list of resources: per instance event, per event resource
   with a preassigned resource, per list entry of that resource's Id, the
   event's Id (repeats kept).
   resourceNeighborhood: one solve per resource whose type Id is not
     "Student" (its Id and two line ends printed, then each event Id
     collected), when it has preassigned events; prints "optimize".
   resourceNeighborhoodIlimited: draws a quota (at first the rounded-up
     square root of the number of resources) of random resources per
     iteration, their Ids printed, and solves their preassigned events,
     the time limit cut to the remaining time plus 5 seconds when less
     than a tenth of the run is left; ends when less than a second
     remains, when formTimelimit seconds have passed since algStart or
     when the objective is config.lb or 0.  An optimal solve raises the
     quota, a gap above 10 or a solve stopped by its limit lowers it.  It
     reads the objective after every iteration, so the model must have
     been solved before (the layer's error otherwise).
   resourceNeighborhoodIlimited2: a window of consecutive resources, from
     every single one to every pair ..., until the window would pass the
     last resource or no time remains.
   randomEvents, randomEvents2: one solve over the events whose draw
     (rand() % 100) is below percent, each chosen Id printed; randomEvents2
     fixes by solution.
   randomEventsIlimited: 20 random events per iteration added to one
     growing list (Ids printed), solved until less than a second remains.
   An instance without resources (events) gives the random loops nothing
   to draw: such an iteration draws and solves nothing. */
void resourceNeighborhood(mip::Model *model);
void resourceNeighborhoodIlimited(mip::Model *model);
void resourceNeighborhoodIlimited2(mip::Model *model);
void randomEvents(int percent, mip::Model *model);
void randomEvents2(int percent, mip::Model *model);
void randomEventsIlimited(mip::Model *model);

/* The preassigned resources of the events of every event group that
   holds event e and has a positive slack among s8, s9 and s10 (in that
   order, the group Id the slack's second field), repeats kept.  Prints
   "SourceEvent " and e's Id, then "Added " and each resource Id. */
std::vector<std::string> addResourcesFromEventGroups(ZOR_EVENT e);

/* Neighbourhood loops over start times: they free the x whose time (the
   second field of the name) is chosen, fix every other x (by start on a
   first solve, by solution later) and solve.
   timeNeighborhood: one solve per instance time (Id and two line ends
     printed).
   timeNeighborhoodIlimited: ten random times per iteration (Ids printed)
     until less than a second remains, formTimelimit seconds pass without
     improvement on the solution's cost (config.algStart, which it sets,
     is the time of the last improvement), or the objective is 0; cuts the
     time limit as resourceNeighborhoodIlimited does.
   timeGroupNeighborhood: one solve per instance time group (Id and two
     line ends printed); a group without times fixes every x.
   randomVariablesIlimited: every x freed with probability 1/2 (one rand()
     call per x per iteration), until no time remains.
   timeNeighborhood and timeGroupNeighborhood need a solved model.  On an
   instance without times timeNeighborhoodIlimited draws and solves
   nothing. */
void timeNeighborhood(mip::Model *model);
void timeNeighborhoodIlimited(mip::Model *model);
void timeGroupNeighborhood(mip::Model *model);
void randomVariablesIlimited(mip::Model *model);

/* True when monitor m's constraint is one of the event kinds assign
   resource, assign time, split events, distribute split events, prefer
   resources or prefer times and names the event of Id eventId, directly
   or through an event group, or a spread events constraint with a group
   of that event alone. */
bool appliesTo(ZOR_MONITOR m, const std::string &eventId);

/* Prints "\nCost: " and the objective, then for each of the lists s2,
   s3, s4a, s4b, s5, s6, s7, k, s8, s9, o, l, s10, s12, s13, hfirstRTG,
   hlastRTG, hRTG, s14, s15, s16, s17 and lambda its name and ":" on a line
   of its own after an empty one, and "name = value" for each variable
   whose value exceeds 1e-4. */
void printSolution(mip::Model *model);

/* Split patterns, from the table eventsPossibleSubevents (an event Id and
   the durations of the pattern's pieces per entry), numbered 1, 2, ... per
   event in table order.
   lambdaVar: the 0-1 lambda(E,n) of every pattern n of every event E,
     into lambda.
   lambdaVarPenalized: the same, once per constraint of the instance.
   onePatternConst: "onePattern(E)": the lambda of E sum to 1 (0 == 1 for
     an event without patterns).
   linkULambdaConstr: per event E of duration D > 0 and piece duration i
     1 .. D "linkULambda(E,i)": the u of E's subevents of duration i less
     n(k,i) lambda(E,k) per pattern k of E, n(k,i) its pieces of duration
     i (a zero term too), == 0. */
void lambdaVar(mip::Model *model);
void lambdaVarPenalized(mip::Model *model);
void onePatternConst(mip::Model *model);
void linkULambdaConstr(mip::Model *model);

/* Sets the start value 1 on the x that s's assignments name, as
   loadSolution names them, touching nothing else and completing nothing;
   prints "B " and each event's Id.  A meet without a time whose event has
   no preassigned time, and a task with neither a preassigned nor an
   assigned resource, name nothing; an x name the model lacks raises the
   layer's error. */
void loadSolutionCG(ZOR_SOLN s, mip::Model *model);

/* ==== Column generation ================================================= */

/* The last run of either column-generation scheme: its pricing passes,
   the status of its last master solve and, at status 2, its value, and
   whether it converged: its last pass found no column, every pricing
   solve of that pass and the master solve before it ended optimal.  Only
   then is the first scheme's value a lower bound of the phase's cost;
   the second scheme's never is one, its columns each carrying the event
   costs of the whole timetable.  For benchmarks and tests. */
struct ColumnGenerationRun {
  int passes;
  int status;
  double objective;
  bool converged;
};
extern ColumnGenerationRun lastColumnGeneration;

/* When not NULL the schemes read the run's remaining whole seconds from
   it, given the number of pricing passes done, instead of the
   configuration; NULL at process start.  For tests. */
extern int (*columnGenerationRemaining)(int passesDone);

/* Shared by the two schemes.
   remainingSeconds: the run's remaining whole seconds, from
     columnGenerationRemaining when it is set, else from config.
   limitToTimeLeft: sets model's time limit to remainingSeconds; false,
     with *stopped set, when less than a second is left.
   monitorOfResource: whether m is a resource monitor (avoid clashes to
     limit workload) of r itself.
   columnVar: the column variable "lambda(R,k)" of model.
   convexityRows: per resource R of instance index ri "convexity(R)":
     R's columns 0 .. columnCount(ri) - 1 sum to 1; each row joins
     convexity.
   pricingCostVariables: the pricing models' deviation, idle, network and
     cost variables (s12 to s17, h over the resource's time groups or
     their triples under config.formAlternativeLIT, the arcs, f), "zAUX"
     and "z"; updates.
   pricingResourceRows: the pricing models' rows of the resource of Id R,
     avoid unavailable times to the flow network (limit workload by busy
     times with workloadFromBusy).
   startPricing: "Resource: " and R on standard output; false, with
     *stopped set, when less than a second is left.
   solveWithinTimeLeft: limitToTimeLeft, then solves; false when no time
     was left.
   printColumnLine: line, " = ", cost and " (%g)" of obj, and a newline on
     standard output, flushed.
   passEndsScheme: after a pricing pass, records the passes done; true
     when the scheme ends there: stopped, or no column found (then the
     scheme converged when every pricing solve of the pass and the last
     master solve ended optimal).
   updateDuals: the duals of the rows whose names contain text, in row
     order, into duals, and the rows themselves into rows when it is not
     NULL; a row whose dual cannot be read is skipped.
   progressLine: line and a newline on standard output, flushed.
   columnMasterVariables: a master's subevent tables and variables, every
     one continuous, with the progress lines "-1" to "16"; updates.
   columnMasterLinkingRows: onlyOneStartingTime to the busy-time cut, with
     the progress lines "19" to "23".
   columnMasterLinkEventsRows: the link events and order events rows.
   removeColumnRows: removes (at the next update) every row whose name
     contains "convexity" or linkText, and the row "z". */
int remainingSeconds(int passesDone);
bool limitToTimeLeft(mip::Model *model, int passesDone, bool *stopped);
bool monitorOfResource(ZOR_MONITOR m, ZOR_RESOURCE r);
mip::Var columnVar(mip::Model *model, const char *resourceId, int k);
void convexityRows(mip::Model *model, int (*columnCount)(int ri));
void pricingCostVariables(mip::Model *model);
void pricingResourceRows(mip::Model *model, const std::string &R,
  bool workloadFromBusy);
bool startPricing(const std::string &R, int passesDone, bool *stopped);
bool solveWithinTimeLeft(mip::Model *model, int passesDone, bool *stopped);
void printColumnLine(std::string line, int cost, double obj);
bool passEndsScheme(bool found, int passesDone, bool stopped,
  bool passAllOptimal);
void updateDuals(mip::Model *model, const char *text,
  std::vector<double> *duals, std::vector<mip::Constr> *rows = NULL);
void progressLine(const char *line);
void columnMasterVariables(mip::Model *model);
void columnMasterLinkingRows(mip::Model *model);
void columnMasterLinkEventsRows(mip::Model *model);
void removeColumnRows(mip::Model *model, const char *linkText);

/* The life of a pricing model in the module data: its builders append to
   the module vectors and xVar, yVar and wVar rebuild the index maps, so
   on leaving the scope the vectors are cut back to their sizes at its
   start and the maps and the handles zCon and zAuxCon are what they
   were, and no handle of the pricing model outlives it. */
class PricingModelScope {
public:
  PricingModelScope();
  ~PricingModelScope();
  PricingModelScope(const PricingModelScope &) = delete;
  PricingModelScope &operator=(const PricingModelScope &) = delete;

private:
  std::vector<size_t> sizes_;
  std::vector<std::vector<int>> xByEvent_, xByResource_, yByEvent_,
    wByResource_;
  mip::Constr zCon_, zAuxCon_;
};

/* Initial columns: per resource R in instance order the column 0,
   "lambda(R,0)", continuous in [0, 1], with the busy pattern of R in s
   (1 at every time a meet with a task assigned R covers; times past the
   last are ignored) into qPARAM and its cost into cPARAM: the soft (with
   config.isFeasible, else hard) cost of every defect of s with a
   non-zero deviation that is a resource monitor (avoid clashes to limit
   workload) of R itself.
   convexityConstr: per resource "convexity(R)": its lambdas sum to 1.
   linkLambdaQConstr: per resource and time "linkLambdaQ(R,t)": the
     lambdas times their pattern entries at t == q(R,t).
   zConstrCGMaster: "z": the f(c) of the priced constraints not of a
     resource kind plus every column's cost times its lambda == z. */
void loadLambdaAndPARAM(ZOR_SOLN s, mip::Model *model);
void convexityConstr(mip::Model *model);
void linkLambdaQConstr(mip::Model *model);
void zConstrCGMaster(mip::Model *model);

/* The duals of the rows whose names contain "convexity" (piAlpha) or
   "linkLambdaQ" (piBeta), in row order; a row without a dual is
   skipped.  printDualValues prints "name = %g" for every row with a
   dual other than 0; printPatterns lists the columns of every resource:
   its Id and ":", per column " (k = k) ", the entries each after a
   blank, " = " and the cost, and an empty line. */
void updatePiAlpha(mip::Model *model);
void updatePiBeta(mip::Model *model);
void printDualValues(mip::Model *model);
void printPatterns();

/* The pricing model's objective: "zAUX", integer in [0, infinity], the
   column's cost, then "z", continuous and free, objective 1.
   zConstrCGPricing: "zAUX": the f(c) of the priced constraints of the
   resource kinds == zAUX, and "z": zAUX - alpha - sum over t of beta_t
   q(R,t) == z, with R's duals. */
void zVarUnbounded(mip::Model *model);
void zConstrCGPricing(mip::Model *model, std::string resourceId);

/* What a pricing solve gives: a column when its reduced cost is below
   -1e-5; the column's cost, zAUX truncated toward zero; a pattern entry,
   1 when the busy value is above 0. */
bool offersColumn(double reducedCost);
int columnCost(double zAux);
int patternEntry(double busy);

/* The file of a resource's pricing model: stem, "-pricing", the Id with
   every byte other than a letter, a digit, '-' or '_' written as '%' and
   two upper-case hex digits, then ".lp"; the second scheme's files add
   "-" and the iteration before ".lp". */
std::string pricingFileName(const std::string &stem,
  const std::string &resourceId);
std::string pricingFileName(const std::string &stem,
  const std::string &resourceId, int iteration);

/* The pricing model of the resource of instance index ri on model, not
   solved: the busy, busy-group, deviation, idle, network and cost
   variables of every resource, "zAUX" and "z", and the rows of that
   resource alone: the objective rows, its busy-time cut, its avoid
   unavailable times, busy-group links outside the Days, cluster busy
   times, limit idle times (with the triples outside the Days under
   config.formAlternativeLIT), limit busy times, limit workload by busy
   times and flow network rows.  No avoid clashes rows: a busy pattern
   holds no clash, and zAUX holds those constraints' f at 0. */
void buildPricingModel(mip::Model *model, int ri);

/* One pricing pass: per resource, "Resource: " and its Id, its pricing
   model built, written and solved; into qNEW and cNEW one entry per
   resource priced, a column when the reduced cost is below -1e-5,
   printed as its entries, " = ", the cost and " (%g)" of the reduced
   cost.  Returns whether some resource gave a column.  With less than a
   second left, or a solve stopped without a solution, the pass and the
   scheme stop. */
bool pricing();

/* Iteration 0 builds the master (progress lines "-1" .. "16", "18" ..
   "31", "33", "34", "40"), writes "<stem>-master.lp" and solves it;
   later iterations add the last pass's columns, rebuild the convexity,
   linkLambdaQ and "z" rows and solve again.  Returns false when the
   scheme must stop: no time was left or the solve was stopped. */
bool masterProblem(mip::Model *model, int iteration);

/* The scheme's passes on master until one finds no column or time stops
   it, into lastColumnGeneration; empties the column store and duals
   first. */
void columnGenerationLoop(mip::Model *master);

/* ==== The second column-generation scheme ============================== */

/* The columns of this scheme are assignment patterns: per resource, per
   column, per time index the name of the subevent the resource starts
   there, "" (from the solution) or "-" (from pricing) where it starts
   none; xPARAM and cPARAM2 hold them and their costs, xNEW and cNEW2 a
   pricing pass's.  The test hooks of the first scheme
   (lastColumnGeneration, columnGenerationRemaining) serve this one too.

   fixXConstr: per event, subevent s, start time t and event resource K1
     followed by a later event resource K2 preassigned r2: when K1 is
     preassigned r1, "fixX(s,t,K1,r1)": x(s,t,K1,r1) == x(s,t,K2,r2); when
     K1 is open, per candidate r of K1 "fixX(s,t,K1,r)": x(s,t,K1,r) <=
     x(s,t,K2,r2), so that an open slot starts only where the preassigned
     one does.  No handle list.
   loadLambdaAndPARAM2: per resource R the column 0, "lambda(R,0)", with
     R's pattern in s (the k-th meet of an event E and duration d that R
     attends, in meet order, is "E|d|k" at its start time) and its cost:
     the phase's part of the cost of every defect with a non-zero
     deviation that is a resource monitor of R, and of every monitor of
     the kinds assign resource to prefer times of each event R attends
     that no resource before R in instance order attends.
   convexityConstr2: per resource "convexity(R)": its lambdas sum to 1.
   linkLambdaXConstr: per resource R, event, subevent s, start time t and
     slot K that R can fill "linkLambdaX(s,t,K,R)": the lambdas of the
     columns with s at t == x(s,t,K,R).
   zConstrCGMaster2: "z": the f(c) of the priced spread events
     constraints with an event group of other than one event, plus every
     column's cost times its lambda, == z. */
void fixXConstr(mip::Model *model);
void loadLambdaAndPARAM2(ZOR_SOLN s, mip::Model *model);
void convexityConstr2(mip::Model *model);
void linkLambdaXConstr(mip::Model *model);
void zConstrCGMaster2(mip::Model *model);

/* updatePiBeta2: the duals of the rows whose names contain "linkLambdaX"
     into piBeta and the rows into piBetaAux; a row without a dual is
     skipped.
   printSolution2: "name = %g" for every y, lambda and f above 1e-4; the
     layer raises at the first value of a model without values.
   printPatterns2: per resource its Id and ":", per column " (k = j) ",
     every slot as " " and its text (" -" when empty), " = " and the
     cost, a newline; then a newline. */
void updatePiBeta2(mip::Model *model);
void printSolution2(mip::Model *model);
void printPatterns2();

/* zConstrCGPricing2: "zAUX": the f(c) of the priced constraints other
     than avoid split assignments, spread events, link events and order
     events == zAUX, and "z": zAUX - R's convexity dual - the dual of
     every linkLambdaX row of R (whose name is printed) times its x ==
     z.
   buildPricingModel2: the pricing model of the resource of instance
     index ri, not solved: every variable family in integer form, the
     objective rows, the linking rows of R (no start-to-activity cut,
     whose twin would leave no timetable), the event rows of all events,
     R's resource rows.
   pricedColumn: the column of that resource in the solved pricing model
     whose x variables start at position xFrom of x: per time, the last
     subevent (times, events, subevents, slots in order) whose x for R
     there is above 0, else "-". */
void zConstrCGPricing2(mip::Model *model, std::string resourceId);
void buildPricingModel2(mip::Model *model, int ri);
std::vector<std::string> pricedColumn(int ri, size_t xFrom);

/* One pricing pass at the given iteration: per resource, "Resource: "
   and its Id, its pricing model built, written to "<stem>-pricing<R>-<i>.lp"
   and solved; into xNEW and cNEW2 one entry per resource priced, a column
   when the reduced cost is below -1e-5, printed as its slots, " = ", the
   cost and " (%g)" of the reduced cost.  Returns whether some resource
   gave a column.  With less than a second left, or a solve stopped
   without a solution, the pass and the scheme stop; an infeasible model
   writes "<stem>.ilp" and raises. */
bool pricing2(int iteration);

/* Iteration 0 builds the master (progress lines "-1" .. "16", "17",
   "17b", "17c", "18" .. "23", "31", "33", "40"); later iterations add
   the last pass's columns and rebuild the convexity, linkLambdaX and "z"
   rows.  Each writes "<stem>-master<i>.lp", solves, lists the solution
   and the duals and keeps the duals.  An infeasible master at iteration
   0 writes "<stem>.ilp" and raises.  Returns false when the scheme must
   stop: no time was left or the solve was stopped without values. */
bool masterProblem2(mip::Model *model, int iteration);

/* The scheme's iterations ("ITER = i") on master until a pass finds no
   column or time stops it, into lastColumnGeneration; empties the column
   store and duals first. */
void columnGenerationLoop2(mip::Model *master);

} // namespace ip

#endif
