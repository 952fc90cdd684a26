/*
 * Enters the shell; run() never returns, so nothing follows it.
 */
#include "lib/run.hpp"

int main() { zunta::run(); }
