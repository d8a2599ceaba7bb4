// Defines a global integer, initialized to zero, with external linkage.
int zor_engine_anchor = 0;
