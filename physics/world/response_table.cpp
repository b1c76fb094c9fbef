/*
 * Fills the collision-response table and reads it back; Set and Get share one rule, in which an ID
 * of -1 selects the other ID's terrain entry, and both ignore IDs outside -1..63.
 */
#include "physics/world/response_table.h"

TResponseTable::TResponseTable() {
    for (auto& row : pairs)
        for (int32_t& r : row) r = ResponseImpulse;
    for (int32_t& r : terrain) r = ResponseImpulse;
}

void TResponseTable::Set(int32_t a, int32_t b, int32_t response) {
    if (!IsCollisionID(a) || !IsCollisionID(b)) return;
    // The table is not kept symmetric: Set(3, 5, r) changes pairs[3][5] only, so Get(5, 3) still
    // reads pairs[5][3].
    if (a != -1 && b != -1)
        pairs[a][b] = response;
    else if (a == -1 && b != -1)
        terrain[b] = response;
    else if (a != -1 && b == -1)
        terrain[a] = response;
}

int32_t TResponseTable::Get(int32_t a, int32_t b) const {
    if (!IsCollisionID(a) || !IsCollisionID(b)) return 0;
    if (a != -1 && b != -1) return pairs[a][b];
    if (a == -1 && b != -1) return terrain[b];
    if (a != -1 && b == -1) return terrain[a];
    return 0;
}
