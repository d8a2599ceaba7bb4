/*
 * zor_constraint_i.h - what the constraint modules share among themselves:
 * the common head of every constraint record and the helpers that the
 * sixteen kinds use to make, read and write their records.
 *
 * Every kind's record begins with a struct zor_constraint_rec member, so a
 * handle of any kind points at its head and the casts between the two are
 * pointer conversions.
 */
#ifndef ZOR_CONSTRAINT_I_HEADER_FILE
#define ZOR_CONSTRAINT_I_HEADER_FILE

#include "zor/model/zor_model_i.h"

struct zor_constraint_rec {
  void *back;               /* free for the caller                       */
  uint8_t tag;              /* a zor_constraint_tag                      */
  uint8_t cost_function;    /* a zor_cost_function                       */
  bool required;            /* hard constraint                           */
  int32_t weight;           /* 0 .. 1000 when read from XHSTT            */
  int32_t index;            /* creation position in the instance         */
  ZOR_INSTANCE instance;    /* owner                                     */
  const char *id;           /* may be NULL; stored, not copied           */
  const char *name;         /* stored, not copied                        */
  zor_cost combined_weight; /* weight in the hard or the soft half       */
};

/* The head of a kind's record, and back. */
#define ZorConstraintHead(kc) (reinterpret_cast<ZOR_CONSTRAINT>(kc))

/* The resource side that the resource constraint kinds share: rg (or r)
   joins the kind's own list, and c joins the constraints of every
   resource it names. */
void ZorConstraintAddResourceGroupTo(ZOR_CONSTRAINT c,
  MArray(ZOR_RESOURCE_GROUP) & resource_groups, ZOR_RESOURCE_GROUP rg);
void ZorConstraintAddResourceTo(ZOR_CONSTRAINT c,
  MArray(ZOR_RESOURCE) & resources, ZOR_RESOURCE r);

/* The children that the resource kinds with limits share: Minimum and
   Maximum of elt into *minimum and *maximum, then what every constraint
   element has (ZorConstraintCheckYat); false with an error at the first
   that fails. */
bool ZorConstraintCheckLimitsYat(YatElt elt, char **id, char **name,
  bool *required, int *weight, zor_cost_function *cf, int *minimum,
  int *maximum, YatErrorRecord *ke);

/* The AppliesTo child of a resource kind's element elt (its fifth child):
   the reader adds its resource groups and resources to c, whose lists
   are resource_groups and resources, and fails, naming label (the
   element's label), when they hold no resource at all; the writer writes
   the element from those lists. */
bool ZorConstraintReadResourceAppliesTo(ZOR_CONSTRAINT c, YatElt elt,
  const char *label, const MArray(ZOR_RESOURCE_GROUP) & resource_groups,
  const MArray(ZOR_RESOURCE) & resources, YatErrorRecord *ke);
void ZorConstraintWriteResourceAppliesTo(ZOR_CONSTRAINT c,
  const MArray(ZOR_RESOURCE_GROUP) & resource_groups,
  const MArray(ZOR_RESOURCE) & resources, YatFile kf);

/* The first half of every constructor: aborts with make_name followed by
   " called after ZorInstanceMakeEnd" once ins is complete; false when id
   is non-NULL and already names a constraint of ins. */
bool ZorConstraintMakeCheck(ZOR_INSTANCE ins, const char *id,
  const char *make_name);

/* Allocates a zeroed record of the given size (the caller then calls
   ZorConstraintInitCommonFields and initialises its own fields). */
void *ZorConstraintAlloc(size_t size);

/* Fills the common head; the index is the instance's constraint count.
   The caller registers the constraint with ZorInstanceAddConstraint once
   its own fields are initialised. */
void ZorConstraintInitCommonFields(ZOR_CONSTRAINT c, ZOR_INSTANCE ins,
  zor_constraint_tag tag, const char *id, const char *name, bool required,
  int weight, zor_cost_function cost_function);

/* Reads the text of child, already checked to hold one unsigned integer,
   into *res; an integer beyond the int range is reported like the checker
   reports a non-integer ("child <%s> of <%s> does not have integer
   value"). A number beyond ZOR_MAX_LIMIT either way is refused at child
   as too large or too small. */
bool ZorConstraintReadInt(YatElt parent, YatElt child, int *res,
  YatErrorRecord *ke);

/* The same without the ZOR_MAX_LIMIT bounds, for a number that only ever
   bounds a deviation from above and so cannot make it larger (a
   separation's maximum, whose largest int means no maximum). */
bool ZorConstraintReadAnyInt(YatElt parent, YatElt child, int *res,
  YatErrorRecord *ke);

/* The same for the child of parent labelled label, which must exist. */
bool ZorConstraintReadIntChild(YatElt parent, const char *label, int *res,
  YatErrorRecord *ke);

/* Writing: the start of the element (label, Id attribute, common
   children; aborting without an Id) and the reference lists, each written
   only when non-empty (or always, for ZorConstraintWriteTimeGroups with
   always set), aborting on a referenced entity without an Id with
   "ZorArchiveWrite:  Id missing in <Entity> referenced from <Kind> <Id>". */
void ZorConstraintWriteBegin(ZOR_CONSTRAINT c, YatFile kf);
void ZorConstraintWriteEnd(ZOR_CONSTRAINT c, YatFile kf);
void ZorConstraintWriteEventGroups(ZOR_CONSTRAINT c,
  const MArray(ZOR_EVENT_GROUP) & egs, YatFile kf);
void ZorConstraintWriteEvents(ZOR_CONSTRAINT c, const MArray(ZOR_EVENT) & es,
  YatFile kf);
void ZorConstraintWriteResourceGroups(ZOR_CONSTRAINT c,
  const MArray(ZOR_RESOURCE_GROUP) & rgs, YatFile kf);
void ZorConstraintWriteResources(ZOR_CONSTRAINT c,
  const MArray(ZOR_RESOURCE) & rs, YatFile kf);
void ZorConstraintWriteTimeGroups(ZOR_CONSTRAINT c,
  const MArray(ZOR_TIME_GROUP) & tgs, bool always, YatFile kf);
void ZorConstraintWriteTimes(ZOR_CONSTRAINT c, const MArray(ZOR_TIME) & ts,
  YatFile kf);

/* A new derived time group of ins holding the union of tgs and ts, in
   that order, finalised with no solution and no neighbourhood. */
ZOR_TIME_GROUP ZorConstraintDerivedTimeGroup(ZOR_INSTANCE ins,
  const MArray(ZOR_TIME_GROUP) & tgs, const MArray(ZOR_TIME) & ts);

#endif
