/*
 * zor.h - the public interface of the Zor timetabling engine.
 *
 * The engine is a set of plain records handled through Zor... functions.
 * Records are opaque outside their own module: callers hold handles
 * (pointers to the records) and use the functions declared here.
 *
 * The base layer (assertions, growable arrays, strings and hash tables,
 * bit sets and the XML element tree) has headers of its own, included here.
 */
#ifndef ZOR_HEADER_FILE
#define ZOR_HEADER_FILE

#include <stdio.h>
#include <stdint.h>
#include <stdbool.h>

#include "m.h"
#include "lset.h"
#include "yat.h"

/*****************************************************************************/
/*                                                                           */
/*  Handles of every engine record                                           */
/*                                                                           */
/*****************************************************************************/

typedef struct zor_archive_rec *ZOR_ARCHIVE;
typedef struct zor_archive_metadata_rec *ZOR_ARCHIVE_METADATA;
typedef struct zor_soln_group_rec *ZOR_SOLN_GROUP;
typedef struct zor_soln_group_metadata_rec *ZOR_SOLN_GROUP_METADATA;
typedef struct zor_instance_rec *ZOR_INSTANCE;
typedef struct zor_instance_metadata_rec *ZOR_INSTANCE_METADATA;
typedef struct zor_time_rec *ZOR_TIME;
typedef struct zor_time_group_rec *ZOR_TIME_GROUP;
typedef struct zor_time_group_nhood_rec *ZOR_TIME_GROUP_NHOOD;
typedef struct zor_resource_type_rec *ZOR_RESOURCE_TYPE;
typedef struct zor_resource_rec *ZOR_RESOURCE;
typedef struct zor_resource_group_rec *ZOR_RESOURCE_GROUP;
typedef struct zor_event_rec *ZOR_EVENT;
typedef struct zor_event_group_rec *ZOR_EVENT_GROUP;
typedef struct zor_event_resource_rec *ZOR_EVENT_RESOURCE;
typedef struct zor_event_resource_group_rec *ZOR_EVENT_RESOURCE_GROUP;
typedef struct zor_constraint_rec *ZOR_CONSTRAINT;
typedef struct zor_soln_rec *ZOR_SOLN;

/* The combined cost: hard cost times 2^32 plus soft cost. */
typedef int64_t zor_cost;

/*****************************************************************************/
/*                                                                           */
/*  Instances, times and time groups, archives and solution groups           */
/*                                                                           */
/*****************************************************************************/

/*****************************************************************************/
/*                                                                           */
/*  Resource types, resources and resource groups                            */
/*                                                                           */
/*****************************************************************************/

/*****************************************************************************/
/*                                                                           */
/*  Events, event groups and event resources                                 */
/*                                                                           */
/*****************************************************************************/

/*****************************************************************************/
/*                                                                           */
/*  Costs and constraints                                                    */
/*                                                                           */
/*****************************************************************************/

#endif
