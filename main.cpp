/*
 * main.cpp - the program's entry.
 *
 * Builds the run's Config from the command line, checks that the input
 * archive can be opened for update, and reads it into an XML tree.
 */
#include <stdio.h>
#include <stdlib.h>

#include "config.h"
#include "yat.h"

/* Open path in mode, or report that it cannot be read and exit 1. */
static FILE *OpenOrExit(const std::string &path, const char *mode)
{
  FILE *fp = fopen(path.c_str(), mode);
  if( fp == NULL )
  {
    fprintf(stderr, "zor: cannot open file \"%s\" for reading\n",
      path.c_str());
    exit(1);
  }
  return fp;
}

int main(int argc, char *argv[])
{
  Config config;
  config.setParameters(argc, argv);

  /* This handle only proves that the input may be overwritten later; it
     stays open for the whole run. */
  FILE *update_fp = OpenOrExit(config.xml, "r+");
  (void) update_fp;

  /* Read the input through a second handle. */
  FILE *fp = OpenOrExit(config.xml, "r");
  YatElt elt;
  YatErrorRecord ke;
  if( !YatReadFile(fp, &elt, &ke, NULL, NULL, NULL, NULL) )
  {
    fprintf(stderr, "%s:%d:%d: %s\n", config.xml.c_str(),
      YatErrorLineNum(ke), YatErrorColNum(ke), YatErrorString(ke));
    exit(1);
  }
  fclose(fp);
  return 0;
}
