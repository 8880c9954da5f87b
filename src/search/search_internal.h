// search/search_internal.h — pieces the search files share among themselves.
#pragma once
#include "search/search.h"

// Nodes left until the input and the clock are looked at again.
extern int pollCountdown;
// Set when the input watch or the hard time limit stopped the search.
extern bool searchInterrupted;
// "?", the hard limit or the end of input asked for the move; it is played once one is searched.
extern bool moveNowRequested;

void BuildSelectionHeap(Move* list, int n);
// A new line element holding a move, its text and a continuation.
PathMove* NewPathMove(const char* text, const Move& move, PathMove* next);
