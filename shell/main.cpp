/*
 * The entry point hands the whole run and its exit code to GameMain.
 */
#include "shell/game_main.h"

int main() { return GameMain(); }
