// search/search_internal.h — pieces the search files share among themselves.
#pragma once
#include "search/search.h"

void BuildSelectionHeap(Move* list, int n);
// A new line element holding a move, its text and a continuation.
PathMove* NewPathMove(const char* text, const Move& move, PathMove* next);
