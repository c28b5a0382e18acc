#pragma once

/*
 * Calculation nodes.
 * Part of the exported C interface of libvx_core (api/vx_core.h).
 */

#include "vx_base.h"

/* ---- Calculation nodes ----------------------------------------------------
 * Groups are indices, nodes the handles handed out below. A bad group or
 * node gives 0, -1 or null as stated and changes nothing.
 */

VX_EXPORT int VXC_GetNumberOfNodeGroups(void);
/* 0 for a bad group. */
VX_EXPORT int VXC_GetNumberOfNodesInGroup(int group);
VX_EXPORT void* VXC_GetNodeHandle(int group, int index);
/* -1 for a handle that is no node. */
VX_EXPORT int VXC_GetNodeGroupIndexFromHandle(void* node);
/* -1 for null, 0 for a handle that is no node. */
VX_EXPORT int VXC_GetNodeID(void* node);
/* Held by the node; null for a handle that is no node. */
VX_EXPORT const char* VXC_GetNodeName(void* node);
/* "<<none>>" for -1; null for another bad group. */
VX_EXPORT const char* VXC_GetNodeGroupName(int group);
VX_EXPORT void* VXC_GetNodeByName(int group, const char* name);
/* Makes the node's system current (the default system for null or a handle
 * that is no node). 1. */
VX_EXPORT int VXC_SetSelectedNode(void* node);
VX_EXPORT void* VXC_GetSelectedNodeHandle(void);
VX_EXPORT int VXC_IsValidNodeHandle(void* node);
VX_EXPORT bool VXC_IsValidNodeGroup(int group);
VX_EXPORT bool VXC_IsValidNode(int group, int index);
/* The new group's index; -1 when the name is taken (ignoring case). */
VX_EXPORT int VXC_CreateNewNodeGroup(const char* name);
VX_EXPORT int VXC_GetNodeGroupIndex(const char* name);
VX_EXPORT int VXC_ProtectNodeGroup(int group, int protect);
VX_EXPORT int VXC_GetNodeGroupProtect(int group);
/* A node with a copy of the default system; null when the name is taken. */
VX_EXPORT void* VXC_CreateNewNode(int group, const char* name);
VX_EXPORT int VXC_DuplicateGibbsProps(void* node, void* source);
/* null source: the default system's precipitation domains. */
VX_EXPORT int VXC_DuplicatePrecDomainSettings(void* node, void* source);
/* Removes the group; no node stays selected. 0 for a bad group. */
VX_EXPORT int VXC_RemoveNodeGroup(int group);
/* Removes the node and selects the one now at its place (the new last one,
 * or none). 0 for a handle that is no node. */
VX_EXPORT int VXC_RemoveNode(void* node);
VX_EXPORT int VXC_SetNodeUserData(void* node, int value);
VX_EXPORT int VXC_GetNodeUserData(void* node);
VX_EXPORT int VXC_SetNodeGroupUserData(int group, int value);
VX_EXPORT int VXC_GetNodeGroupUserData(int group);
/* The node's extra-data block: its first int is the node's id. */
VX_EXPORT void* VXC_GetNodeExtraDataPtr(void* node);
