// The fixed parts of a generated trace verifier: the header written first
// and the main program written last. The generated file is compiled as C++
// against expat and the core's utility library.
#include "tabri/core/trace_executor/traceExecutorRuntime.h"

// Written first, so that the code after it can use these types, macros and prototypes ahead of
// their bodies. Types is only named here: union _Types must be completed before the main text,
// whose struct Set_TAG holds one by value. cycle stays -1 until the first node element makes it 0,
// and current_var is -1 outside a value element. Empty is a null Set, which set_contains and
// addtoset accept as the set without elements. The static prototypes have to keep matching their
// definitions in the main text.
const char* const kTraceExecutorRuntimeHeader = R"RUNTIME(/*
 * Trace verifier: checks that an XML trace is an execution of the model it
 * was generated for. Usage: verifier [-h] [-d] [-c] [trace.xml]
 */
#ifndef __TABRI_CORE_TRACE_EXECUTOR_RUNTIME_MAIN_H__
#define __TABRI_CORE_TRACE_EXECUTOR_RUNTIME_MAIN_H__

#include <stdio.h>
#include <assert.h>
#include <string.h>
#include <stdlib.h>
#include <expat.h>
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/WordNumber.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/utils_env.h"
#include <stdarg.h>
#include <unistd.h>

#define BUFF_SIZE 1024
#define MAX_STR_SIZE 128
#define TAG_TRACE "counter-example"
#define TAG_NODE "node"
#define TAG_STATE "state"
#define TAG_COMB "combinatorial"
#define TAG_INPUT "input"
#define TAG_VALUE "value"
#define TAG_LOOPS "loops"
#define FAILURE failure_assert()
#define Empty ((Set*)NULL)

typedef bool boolean;
typedef enum { OK, FAIL } StatusCode;
typedef enum { INIT, INVAR, TRANS, DEFINE } Cause;
typedef struct {
  StatusCode status;
  Cause cause;
  long step;
  const char* formula;
} Status;
typedef enum { INTEGER, BOOLEAN, SIGNEDWORD, UNSIGNEDWORD, FLOAT, ENUMERATIVE } VarType;
typedef enum { DEFINE_SYMBOL, STATE_VAR, INPUT_VAR } VarKind;
typedef struct Set_TAG Set;
typedef struct SSet_TAG {
  Set* set;
  struct SSet_TAG* next;
} SSet;
typedef union _Types Types;

static void XMLCALL starter(void* data, const char* el, const char** attr);
static void XMLCALL ender(void* data, const char* el);
static void XMLCALL text(void* data, const char* s, int len);
static const char* getVarName(long var);
static VarType getVarType(long var);
void assignVarValue(long var, char* buff);
static int failure_assert(void);
static Set* makeset(Types value);
static Set* addtoset(Set* set, Types value);
static void add_to_living_sets(Set* set);
static void freesets(void);
static void reset_values(void);
static void setVariableRead(long var);
static boolean isVariableRead(long var);
static Types castToTypes(int dummy, ...);
static boolean set_contains(Set* set, Types value);
boolean equal_types(Types a, Types b);
static void print_error(Status res);
static void check_completeness(boolean last);
static boolean get_bit(Types* value, int bit);
long getVarIndex(const char* name);

static long cycle = -1;
static long current_var = -1;
static SSet* living_sets = NULL;
static boolean check_defines = true;
static boolean defines_completeness = false;
static KorvuEnv_ptr env = NULL;
static ErrorMgr_ptr errmgr = NULL;
static WordNumberMgr_ptr words = NULL;

#endif
)RUNTIME";

// Written last, because it uses VARNUM, names, vartypes, varkinds, scalarvector, scalarvector1 and
// verifyStep, which the text ahead of it must define. Two value vectors alternate by the parity of
// cycle: state 0 fills scalarvector1, state 1 scalarvector, and a later node starts as a copy of
// the one before. A pair is verified when its second node closes, and the last state after the
// input ends, with a null next state: three states give steps 0, 1 and 2. Messages count states
// from 1. Values lose their blanks and hold at most 127 characters, as MAX_STR_SIZE includes the
// terminator.
const char* const kTraceExecutorRuntimeMain = R"RUNTIME(
static char values[VARNUM][MAX_STR_SIZE];
static int value_fill[VARNUM];
static boolean read_flags[2][VARNUM];
static boolean value_too_long = false;

struct Set_TAG {
  Set* next;
  Set* previous;
  Types value;
};

static Types* state_of(long c) {
  return (c % 2) ? scalarvector : scalarvector1;
}

static void stop(const char* message) {
  fprintf(stderr, " -- %s (state %ld) --\n", message, cycle + 1);
  exit(1);
}

int main(int argc, char** argv) {
  FILE* in = stdin;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-h") == 0) {
      printf("Usage: %s [-h] [-d] [-c] [trace.xml]\n"
             "  -d  do not check the values of the defines\n"
             "  -c  a define missing from a state is an error\n", argv[0]);
      return 0;
    } else if (strcmp(argv[i], "-d") == 0) {
      check_defines = false;
    } else if (strcmp(argv[i], "-c") == 0) {
      defines_completeness = true;
    } else {
      in = fopen(argv[i], "r");
      if (in == NULL) {
        printf("Unable to open the specified file.\n");
        return 1;
      }
    }
  }
  XML_Parser parser = XML_ParserCreate(NULL);
  env = KorvuEnv_create();
  init_string(env);
  Stream_init(env);
  WordNumber_init(env);
  words = utils_env_word_number_mgr(env);
  XML_SetElementHandler(parser, starter, ender);
  XML_SetCharacterDataHandler(parser, text);
  for (;;) {
    void* buff = XML_GetBuffer(parser, BUFF_SIZE);
    if (buff == NULL) {
      printf("Unable to allocate the needed buffer, check the remaining memory or the buffer size!\n");
      return 1;
    }
    size_t len = fread(buff, 1, BUFF_SIZE, in);
    if (ferror(in)) {
      printf("Error while reading from buffer!\n");
      return 1;
    }
    if (XML_ParseBuffer(parser, (int)len, len == 0) == XML_STATUS_ERROR) {
      printf("The given XML trace file is not sintactically correct!\n");
      return 1;
    }
    if (len == 0) break;
  }
  /* verifyStep checks completeness itself when generated to. */
  if (cycle >= 0) print_error(verifyStep(state_of(cycle), (Types*)NULL, cycle));
  printf(" -- The given trace is compatible with the given model. --\n");
  XML_ParserFree(parser);
  if (in != stdin) fclose(in);
  return 0;
}

static void XMLCALL starter(void*, const char* el, const char** attr) {
  if (strcmp(el, TAG_NODE) == 0) {
    ++cycle;
    /* A value a state does not repeat keeps the one it had. */
    if (cycle > 0) memcpy(state_of(cycle), state_of(cycle - 1), sizeof(Types) * VARNUM);
    memset(read_flags[cycle % 2], 0, sizeof(read_flags[0]));
    return;
  }
  if (strcmp(el, TAG_VALUE) != 0) return;
  current_var = -1;
  for (int i = 0; attr[i] != NULL; i += 2) {
    if (strcmp(attr[i], "variable") == 0) {
      current_var = getVarIndex(attr[i + 1]);
      if (current_var < 0) {
        fprintf(stderr, " -- In state %ld there is the unknown symbol '%s' --\n", cycle + 1,
                attr[i + 1]);
        exit(1);
      }
      value_fill[current_var] = 0;
      values[current_var][0] = 0;
    }
  }
}

static void XMLCALL text(void*, const char* s, int len) {
  if (current_var < 0) return;
  for (int i = 0; i < len; ++i) {
    if (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r') continue;
    if (value_fill[current_var] >= MAX_STR_SIZE - 1) {
      value_too_long = true;
      continue;
    }
    values[current_var][value_fill[current_var]++] = s[i];
    values[current_var][value_fill[current_var]] = 0;
  }
}

static void XMLCALL ender(void*, const char* el) {
  if (strcmp(el, TAG_VALUE) == 0) {
    if (current_var >= 0) {
      if (value_too_long) {
        fprintf(stderr, " -- In state %ld the value of '%s' is longer than %d characters --\n",
                cycle + 1, getVarName(current_var), MAX_STR_SIZE - 1);
        exit(1);
      }
      assignVarValue(current_var, values[current_var]);
      setVariableRead(current_var);
    }
    current_var = -1;
    return;
  }
  if (strcmp(el, TAG_NODE) != 0) return;
  if (cycle > 0) print_error(verifyStep(state_of(cycle - 1), state_of(cycle), cycle - 1));
}

static const char* cause_text(Cause c) {
  switch (c) {
    case INIT: return " --   The problem was caused by an unmatching INIT     --";
    case INVAR: return " --   The problem was caused by an unmatching INVAR    --";
    case TRANS: return " --   The problem was caused by an unmatching TRANS    --";
    default: return " --   The problem was caused by an unmatching DEFINE   --";
  }
}

static void print_error(Status res) {
  if (res.status == OK) return;
  printf(" -- Trace incorrect for the given model from state %ld. --\n", res.step + 1);
  printf("%s\n", cause_text(res.cause));
  printf(" -- The formula: \n\"%s\"\nis not true as expected --\n", res.formula);
  exit(1);
}

static void check_completeness(boolean last) {
  /* The state checked now is the previous one, or the last one. */
  long c = last ? cycle : cycle - 1;
  for (long i = 0; i < VARNUM; ++i) {
    if (read_flags[c % 2][i]) continue;
    if (varkinds[i] == DEFINE_SYMBOL && !defines_completeness) continue;
    if (last && (varkinds[i] == INPUT_VAR || varkinds[i] == DEFINE_SYMBOL)) continue;
    printf(" --   Incomplete trace given!   --\n");
    printf(" --   In state %ld there is no symbol '%s'  --\n", c + 1, names[i]);
    printf(" --   Check the option 'counter_examples_hiding_prefix'  --\n");
    exit(1);
  }
}

static void setVariableRead(long var) {
  read_flags[cycle % 2][var] = true;
}

static boolean isVariableRead(long var) {
  return var >= 0 && read_flags[cycle % 2][var];
}

static void reset_values(void) {
  memset(value_fill, 0, sizeof(value_fill));
}

static int failure_assert(void) {
  fprintf(stderr, "Error, reached FAILURE node!\n");
  assert(0);
  exit(1);
}

static void add_to_living_sets(Set* set) {
  SSet* s = (SSet*)malloc(sizeof(SSet));
  s->set = set;
  s->next = living_sets;
  living_sets = s;
}

static Set* makeset(Types value) {
  Set* s = (Set*)calloc(1, sizeof(Set));
  s->value = value;
  add_to_living_sets(s);
  return s;
}

static Set* addtoset(Set* set, Types value) {
  Set* s = makeset(value);
  s->next = set;
  if (set != NULL) set->previous = s;
  return s;
}

static void freesets(void) {
  while (living_sets != NULL) {
    SSet* s = living_sets;
    living_sets = s->next;
    free(s->set);
    free(s);
  }
}

/* Set elements are always integers (Booleans and enumeration values
   included): they are compared as such. */
static boolean set_contains(Set* set, Types value) {
  for (; set != NULL; set = set->next) {
    if (set->value.Integer == value.Integer) return true;
  }
  return false;
}

static Types castToTypes(int dummy, ...) {
  va_list ap;
  va_start(ap, dummy);
  Types t;
  memset(&t, 0, sizeof(t));
  t.Integer = va_arg(ap, int);
  va_end(ap);
  return t;
}

static const char* getVarName(long var) {
  return names[var];
}

static VarType getVarType(long var) {
  return vartypes[var];
}

static boolean get_bit(Types* value, int bit) {
  return ((unsigned long)value->Integer >> bit) & 1;
}
)RUNTIME";
