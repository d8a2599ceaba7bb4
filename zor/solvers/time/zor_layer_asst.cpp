/*
 * zor_layer_asst.cpp - layer assignment records: which meets of a layer
 * received which assignment during one pass, so that the pass can be
 * undone and redone without running it again.
 */
#include <stdio.h>
#include <stdlib.h>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "zor/solvers/time/zor_layer_tree_i.h"

// One record per layer pass: Begin lists the meets of the layer's child nodes that are unassigned
// at that moment, End records where each of them ended up, and Undo and Redo replay that outcome.
struct zor_layer_asst_rec {
  ZOR_LAYER layer;
  MArray(ZOR_MEET_ASST) items;
};

ZOR_LAYER_ASST ZorLayerAsstMake(void)
{
  ZOR_LAYER_ASST res = (ZOR_LAYER_ASST) calloc(1, sizeof(*res));
  res->layer = NULL;
  MArrayInit(res->items);
  return res;
}

void ZorLayerAsstDelete(ZOR_LAYER_ASST la)
{
  MArrayFree(la->items);
  free(la);
}

void ZorLayerAsstBegin(ZOR_LAYER_ASST la, ZOR_LAYER layer)
{
  ZOR_NODE node;
  ZOR_MEET meet;
  ZOR_MEET_ASST item;
  int i, j;
  // Clearing first lets one record be reused for later passes; meets already assigned before Begin
  // are never listed, so Undo and Redo leave them alone.
  MArrayClear(la->items);
  la->layer = layer;
  for( i = 0; i < ZorLayerChildNodeCount(layer); i++ )
  {
    node = ZorLayerChildNode(layer, i);
    for( j = 0; j < ZorNodeMeetCount(node); j++ )
    {
      meet = ZorNodeMeet(node, j);
      if( ZorMeetAsst(meet) == NULL )
      {
        item.meet = meet;
        item.target = NULL;
        // A NULL target with offset -1 stands for "not assigned"; End overwrites both.
        item.offset = -1;
        MArrayAddLast(la->items, item);
      }
    }
  }
}

void ZorLayerAsstEnd(ZOR_LAYER_ASST la)
{
  int i;
  for( i = 0; i < MArraySize(la->items); i++ )
  {
    // Taken by reference so that the stored item itself is updated, not a local copy.
    ZOR_MEET_ASST &item = MArrayGet(la->items, i);
    item.target = ZorMeetAsst(item.meet);
    // A meet still unassigned after the pass keeps a NULL target, so Undo and Redo pass over it.
    item.offset = item.target == NULL ? -1 : ZorMeetAsstOffset(item.meet);
  }
}

/* a meet that someone else has already unassigned is passed over; one
   that is assigned and refuses unassignment is a fault */
void ZorLayerAsstUndo(ZOR_LAYER_ASST la)
{
  ZOR_MEET_ASST item;
  int i;
  MArrayForEach(la->items, item, i)
    if( item.target != NULL && ZorMeetAsst(item.meet) != NULL )
      MAssert(ZorMeetUnAssign(item.meet),
        "ZorLayerAsstUndo: ZorMeetUnAssign failed");
}

void ZorLayerAsstRedo(ZOR_LAYER_ASST la)
{
  ZOR_MEET_ASST item;
  int i;
  // Each meet that End found assigned is put back on the same target at the same offset; a failed
  // assignment is treated as a fault.
  MArrayForEach(la->items, item, i)
    if( item.target != NULL )
      MAssert(ZorMeetAssign(item.meet, item.target, item.offset),
        "ZorLayerAsstRedo: ZorMeetAssign failed");
}

int ZorLayerAsstItemCount(ZOR_LAYER_ASST la)
{
  return MArraySize(la->items);
}

void ZorLayerAsstDebug(ZOR_LAYER_ASST la, int verbosity, int indent, FILE *fp)
{
  ZOR_MEET_ASST item;
  int i;
  // Nothing is printed at zero verbosity or for a negative indent.
  if( verbosity <= 0 || indent < 0 )
    return;
  fprintf(fp, "%*s[ LayerAsst ", indent, "");
  if( la->layer != NULL )
    ZorLayerDebug(la->layer, 1, -1, fp);
  else
    fprintf(fp, " (no layer)");
  fprintf(fp, "\n");
  MArrayForEach(la->items, item, i)
  {
    fprintf(fp, "%*s  ", indent, "");
    ZorMeetDebug(item.meet, 1, -1, fp);
    if( item.target != NULL )
    {
      // Each item prints as "meet --offset-> target"; for example, a meet placed at offset 3 of
      // its target shows " --3-> ".
      fprintf(fp, " --%d-> ", item.offset);
      ZorMeetDebug(item.target, 1, -1, fp);
    }
    fprintf(fp, "\n");
  }
  fprintf(fp, "%*s]\n", indent, "");
}
