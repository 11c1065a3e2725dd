// Cluster nodes of one draw: the model's default nodes plus every weighted
// cluster's offsets, in 4-fraction-bit fixed point, one quadword per node.
#pragma once
#include "src/sys/s_model.h"

// Nodes below this number are computed in the scratchpad.
constexpr int MODEL_SPR_CLUSTER_NODES = 768;

void ModelUpdateClusters(const void* model, ModelWork* work);
void ModelFreeClustersBuffer();
