// The exchange sort shared by the tree billboards, the race places and the
// model's triangle slots.
#pragma once

#include <utility>

// Orders items from the largest key to the smallest: for each slot i, every
// later item with a strictly larger key is exchanged into it. Items with
// equal keys are never exchanged with each other directly, but a larger key
// moving past them can reorder them: the sort is not stable.
template <typename T, typename KeyFn>
void SortByKeyDescending(T* items, int count, KeyFn key) {
    for (int i = 0; i + 1 < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (key(items[i]) < key(items[j])) std::swap(items[i], items[j]);
}
