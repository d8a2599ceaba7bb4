/*
 * zor_ejector_i.h - the ejector's records, shared by the ejector
 * (zor_ejector.cpp), its statistics (zor_ejector_stats.cpp) and their
 * tests.
 *
 * A declaration that ends in an "unreached" comment names a function the
 * program never reaches (nothing reachable from app/main.cpp calls it);
 * it is kept for the design's other callers, the tests and the benchmark
 * programs.
 */
#ifndef ZOR_EJECTOR_I_HEADER_FILE
#define ZOR_EJECTOR_I_HEADER_FILE

#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

/* The lengths of the two augment tables, the longest chain (in augments
   begun since its top-level augment), and the limits on saved repairs:
   how many one augment keeps, and how many of them it redoes. */
#define ZOR_EJECTOR_AUGMENT_TABLE_SIZE 22
#define ZOR_EJECTOR_GROUP_AUGMENT_TABLE_SIZE 30
#define ZOR_EJECTOR_MAX_CHAIN_AUGMENTS 120
#define ZOR_EJECTOR_MAX_SAVED_REPAIRS 30
#define ZOR_EJECTOR_MAX_REDONE_REPAIRS 20

typedef enum {
  ZOR_EJECTOR_MAKING = 0,
  ZOR_EJECTOR_READY = 1,
  ZOR_EJECTOR_SOLVING = 2,
  ZOR_EJECTOR_AUGMENTING = 3,
  ZOR_EJECTOR_REPAIRING = 4
} zor_ejector_state;

typedef struct zor_augment_rec *ZOR_AUGMENT;
typedef struct zor_saved_repair_rec *ZOR_SAVED_REPAIR;

struct zor_ejector_minor_schedule_rec {
  int max_depth; /* at least 1; INT_MAX: no limit    */
  bool may_revisit;
};

struct zor_ejector_major_schedule_rec {
  MArray(ZOR_EJECTOR_MINOR_SCHEDULE) minor_schedules;
};

/* One entry of an augment table. */
typedef struct zor_augment_entry_rec {
  zor_augment_fn fn; /* NULL: defects of this kind fail  */
  int augment_type;
} ZOR_AUGMENT_ENTRY;

/* A declared augment or repair type and its label (an owned copy). */
typedef struct zor_type_info_rec {
  int type;
  char *label;
} ZOR_TYPE_INFO;

typedef struct zor_monitor_cost_limit_rec {
  ZOR_MONITOR monitor;
  zor_cost cost_limit;
  bool reducing;
} ZOR_MONITOR_COST_LIMIT;

typedef struct zor_improvement_rec {
  int repairs;
  float time; /* seconds since the solve began    */
  zor_cost cost;
  int defects;
} ZOR_IMPROVEMENT;

/* Repair counts of one repair type within one augment type. */
typedef struct zor_repair_count_rec {
  int total;
  int successful;
} ZOR_REPAIR_COUNT;

/* Repair counts of one augment type, all repair types together and by
   repair type. */
typedef struct zor_augment_stats_rec {
  int total_repairs;
  int successful_repairs;
  MArray(ZOR_REPAIR_COUNT) by_repair_type;
} ZOR_AUGMENT_STATS;

/* One open augment; recycled through the ejector's free list. */
struct zor_augment_rec {
  ZOR_EJECTOR ejector;
  ZOR_MARK mark; /* opened when the augment began    */
  zor_cost target_cost;
  MArray(ZOR_SAVED_REPAIR) saved_repairs;
  ZOR_TRACE trace; /* of the continue group monitor    */
  MArray(ZOR_MONITOR) new_defects;
  int augment_type;
  bool final; /* cost limits apply on success     */
  bool success;
  int repairs; /* of the successful chain from here */
};

/* A repair kept for redoing, as a path of its augment's mark. */
struct zor_saved_repair_rec {
  ZOR_AUGMENT augment;
  int repair_type;
  int max_subchains;
  ZOR_PATH path;
  zor_repair_on_success_fn on_success_fn;
  void *on_success_val;
};

struct zor_ejector_rec {
  zor_ejector_state state;
  MArray(ZOR_TYPE_INFO) augment_types;
  MArray(ZOR_TYPE_INFO) repair_types;
  MArray(ZOR_EJECTOR_MAJOR_SCHEDULE) major_schedules;
  ZOR_EJECTOR_MAJOR_SCHEDULE open_major_schedule;
  ZOR_AUGMENT_ENTRY augment_table[ZOR_EJECTOR_AUGMENT_TABLE_SIZE];
  ZOR_AUGMENT_ENTRY group_augment_table[ZOR_EJECTOR_GROUP_AUGMENT_TABLE_SIZE];
  MArray(ZOR_AUGMENT) free_augments;
  MArray(ZOR_SAVED_REPAIR) free_saved_repairs;

  /* statistics */
  MArray(ZOR_IMPROVEMENT) improvements;
  ZOR_STATS_TIMER timer;
  zor_cost initial_cost;
  int initial_defects;
  MArray(int) repair_histo;               /* entry k: chains of k+1 repairs */
  MArray(int) augment_histo;              /* entry k: chains of k+1 augments */
  MArray(ZOR_AUGMENT_STATS) repair_stats; /* by augment type */

  /* the current solve */
  ZOR_GROUP_MONITOR start_gm;
  ZOR_GROUP_MONITOR continue_gm;
  ZOR_OPTIONS options;
  MArray(ZOR_MONITOR_COST_LIMIT) cost_limits;
  MArray(ZOR_AUGMENT) augment_stack; /* innermost last; size is the depth */
  int curr_augment_count;
  int chain_augment_count;
  int last_success_visit;
  MArray(ZOR_MONITOR) defects;
  ZOR_EJECTOR_MAJOR_SCHEDULE curr_major_schedule;
  ZOR_EJECTOR_MINOR_SCHEDULE curr_minor_schedule;
};

/* The ejector's state, and the number of repairs its innermost open
   augment has saved (0 when no augment is open). */
zor_ejector_state ZorEjectorState(ZOR_EJECTOR ej);  /* unreached */
int ZorEjectorCurrSavedRepairCount(ZOR_EJECTOR ej); /* unreached */

/* Statistics kept as the solve runs (zor_ejector_stats.cpp) */
void ZorEjectorStatsInit(ZOR_EJECTOR ej);
void ZorEjectorStatsFree(ZOR_EJECTOR ej);
void ZorEjectorStatsSolveBegin(ZOR_EJECTOR ej, zor_cost init_cost,
  int init_defects);
void ZorEjectorStatsSuccessfulChain(ZOR_EJECTOR ej, int repairs, int augments,
  zor_cost cost, int defects);
void ZorEjectorStatsOneRepair(ZOR_EJECTOR ej, int augment_type, int repair_type,
  bool successful);

#endif
