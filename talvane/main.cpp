/*
 * Runs the Talvane console tool through the framework's entry-point runner.
 */
#include "ApplicationTalvane.h"
#include "application/PointEntree.h"

int main() { return kv::TPointEntree::Executer(&talvane::CreerApplication); }
