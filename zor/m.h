#ifndef ZOR_M_HEADER_FILE
#define ZOR_M_HEADER_FILE
#endif
