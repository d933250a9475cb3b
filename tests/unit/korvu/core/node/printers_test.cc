/*
 * Runs the node printers and the normalizer over small hand-built trees and compares the exact
 * text or node that comes out. PrinterTest sends trees through the model-syntax printer, the
 * indenting one (iwff) and the s-expression one (sexp), and also drives a master printer's string,
 * function and default channels directly. NormalizerTest builds unshared trees with
 * NodeMgr_new_node and compares the result with the shared nodes that find returns. Options live
 * in the fixture's environment, so a word format set in a test governs the prints that follow it
 * there.
 */
#include <string>
#include <vector>

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter_private.h"
#include "unit/korvu/core/node/expr_test_env.h"

namespace {

class PrinterTest : public ExprTestEnv {
 protected:
  node_ptr p() { return atom("p"); }
  node_ptr q() { return atom("q"); }
  node_ptr r() { return atom("r"); }
};

// Brackets depend on the priority of the operand: a * b + c needs none, (a + b) * c does, and (a +
// b) + c keeps them for a left operand of equal priority. The comparison is exact, so blanks at
// the ends, as in " G p", belong to the expected text.
TEST_F(PrinterTest, ModelSyntaxWithPrioritiesAndBrackets) {
  node_ptr a = atom("a"), b = atom("b"), c = atom("c"), x = atom("x");
  node_ptr failure = ErrorMgr_failure_make(errmgr, "case conditions are not exhaustive",
                                           FAILURE_CASE_NOT_EXHAUSTIVE, 5);
  // Some kinds print by the shape of their children. UNSIGNED_WORD over a number is the type
  // word[8], but over a CONS list it becomes word1(p) :: word1(q). AND with one null child prints
  // the other child alone, and with two null children it prints TRUE.
  struct Case {
    node_ptr expr;
    const char* text;
  } cases[] = {
      {find(AND, find(AND, p(), q()), r()), "((p & q) & r)"},
      {find(OR, p(), find(AND, q(), r())), "(p | (q & r))"},
      {find(IMPLIES, p(), find(IFF, q(), r())), "(p -> (q <-> r))"},
      {find(PLUS, find(TIMES, a, b), c), "a * b + c"},
      {find(TIMES, find(PLUS, a, b), c), "(a + b) * c"},
      {find(PLUS, find(PLUS, a, b), c), "(a + b) + c"},
      {find(MINUS, a, nullptr), "-a"},
      {find(NOT, find(EQUAL, x, num(1))), "!(x = 1)"},
      {find(NOT, find(NOT, p())), "!(!p)"},
      {find(G, p()), " G p"},
      {find(G, p(), find(TWODOTS, num(1), num(3))), " G [1,3] p"},
      {find(X, find(F, p())), " X ( F p)"},
      {find(U, p(), q()), "(p U q)"},
      {find(EU, p(), q()), "E [ p U q ] "},
      {find(EBF, p(), find(TWODOTS, num(1), num(3))), "EBF 1..3 p"},
      {find(EBU, find(COLON, p(), q()), find(TWODOTS, num(0), num(2))), "E [ p BU 0..2 q ] "},
      {find(BOUNDED_U, find(COLON, p(), q()), find(TWODOTS, num(0), num(2))), "((p) U [0,2] (q))"},
      {find(ATOM, car(p()), NODE_FROM_INT(2)), "p_2"},
      {find(SIGNED_WORD, num(8)), "signed word[8]"},
      {find(UNSIGNED_WORD, num(8)), "word[8]"},
      {find(CASE, find(COLON, c, num(1)), num(2)), "case\nc : 1;\nTRUE : 2;\nesac"},
      {find(CASE, find(COLON, c, num(1)), failure), "case\nc : 1;\nesac"},
      {find(IFTHENELSE, find(COLON, c, num(1)), num(2)), " (c ? 1 : 2) "},
      {failure, "FAILURE(\"case conditions are not exhaustive\", line 5)"},
      {find(TWODOTS, num(1), num(3)), "1 .. 3"},
      {find(SETIN, x, find(UNION, num(1), num(2))), "x in 1 union 2"},
      {find(CONS, num(1), find(CONS, num(2), nullptr)), "1, 2"},
      {find(AND, p(), nullptr), "p"},
      {find(AND, nullptr, nullptr), "TRUE"},
      {find(DOT, find(DOT, nullptr, atom("m")), a), "m.a"},
      {find(BIT, x, NODE_FROM_INT(3)), "x.3"},
      {find(ARRAY, x, num(2)), "x[2]"},
      {find(CONTEXT, atom("m"), p()), "p IN m"},
      {find(NEXT, x), "next(x)"},
      {find(ATTIME, x, num(3)), "@3{x}"},
      {find(BIT_SELECTION, find(PLUS, a, b), find(COLON, num(3), num(0))), "(a + b)[3 : 0]"},
      {find(CONCATENATION, a, find(LSHIFT, b, num(1))), "a :: (b << 1)"},
      {find(EXTEND, a, num(2)), "extend(a , 2)"},
      {find(WRESIZE, a, num(4)), "resize(a, 4)"},
      {find(WAWRITE, a, find(WAWRITE, num(1), b)), "WRITE(a, 1, b)"},
      {find(CAST_TO_UNSIGNED_WORD, x, num(4)), "unsigned word[4](x)"},
      {find(UNSIGNED_WORD, find(CONS, p(), find(CONS, q(), nullptr)), num(2)),
       "word1(p) :: word1(q)"},
      {find(CONCATENATION, a, find(UNSIGNED_WORD, find(CONS, p(), nullptr), num(1))),
       "a :: (word1(p))"},
      {nullptr, ""},
      {NODE_NO_VALUE, "*no value*"},
  };
  for (const Case& c : cases) EXPECT_EQ(print(c.expr), c.text);
}

TEST_F(PrinterTest, WordConstantsFollowTheOutputWordFormat) {
  // Eight one bits read as a signed eight-bit word are -1. Base 10 therefore prints a minus sign
  // and 1, while base 16 prints the bits themselves, FF, with no sign.
  node_ptr minus_one = word("0sb8_11111111");
  EXPECT_EQ(print(word("0ud8_255")), "0ud8_255");
  EXPECT_EQ(print(minus_one), "-0sd8_1");
  // The blank keeps the operator apart from the sign of the constant. A UMINUS over the positive
  // constant 1 needs none and gives the same text as the constant -1.
  EXPECT_EQ(print(find(UMINUS, minus_one)), "- -0sd8_1");
  EXPECT_EQ(print(find(UMINUS, word("0sd8_1"))), "-0sd8_1");
  ASSERT_TRUE(set_output_word_format(opts, 16));
  EXPECT_EQ(print(word("0ud8_255")), "0uh8_FF");
  EXPECT_EQ(print(minus_one), "0sh8_FF");
  // Digits are not padded to the width: 5 in four bits prints as 101 and not as 0101.
  ASSERT_TRUE(set_output_word_format(opts, 2));
  EXPECT_EQ(print(word("0ud4_5")), "0ub4_101");
}

TEST_F(PrinterTest, UnsupportedKindIsAnInternalError) {
  EXPECT_FALSE(ErrorMgr_protect(errmgr, [&] { print(find(RANGE, num(1), num(2))); }));
  // The message carries the kind as a number, so renumbering the node kinds would change the text
  // expected here.
  EXPECT_NE(errors().find("printer_wff_core_print_node: not supported type = 216"),
            std::string::npos);
}

// The indenting printer writes IFTHENELSE as a case block too, where the plain one writes (c ? 1 :
// 2). The nested block starts after the eight columns of "    c : ", so its branches stand four
// further in, at column 12, while its esac goes back to column 4. Kinds without a layout of their
// own, such as AND, print as in the plain printer.
TEST_F(PrinterTest, IndentingPrinterLaysOutCaseBlocks) {
  node_ptr c = atom("c");
  node_ptr inner = find(CASE, find(COLON, atom("d"), num(3)), num(4));
  EXPECT_EQ(print(find(CASE, find(COLON, c, num(1)), num(2)), iwff),
            "case\n    c : 1;\n    TRUE : 2;\nesac");
  EXPECT_EQ(print(find(IFTHENELSE, find(COLON, c, inner), num(2)), iwff),
            "case\n    c : case\n            d : 3;\n            TRUE : 4;\n    esac;\n"
            "    TRUE : 2;\nesac");
  EXPECT_EQ(print(find(AND, atom("p"), atom("q")), iwff), "(p & q)");
}

// The s-expression printer treats a right child by kind: ATOM leaves out its 2, BIT prints its 1
// as a plain number, and AND shows a null child as Nil. An unknown kind gives the No Match text
// with its number and does not unwind, unlike in the model-syntax printer.
TEST_F(PrinterTest, SexpForms) {
  struct Case {
    node_ptr expr;
    const char* text;
  } cases[] = {
      {find(AND, find(TRUE), nullptr), "\n(AND (TRUE)\n Nil )\n"},
      {find(ATOM, car(atom("p")), NODE_FROM_INT(2)), "(ATOM p)\n"},
      {num(-4), "\n(NUMBER -4)\n"},
      {find(NEXT, atom("x")), "\n(NEXT ((ATOM x)\n)) \n"},
      {find(BIT, atom("x"), NODE_FROM_INT(1)), "\n(BIT (ATOM x)\n 1)\n"},
      {word("0ud8_3"), "\n(NUMBER_UNSIGNED_WORD 0ud8_3)\n"},
      {find(100), "\n\n ********* No Match \n********** Descriptor: 100 \n\n"},
      {nullptr, " Nil "},
  };
  for (const Case& c : cases) EXPECT_EQ(print(c.expr, sexp), c.text);
}

TEST_F(PrinterTest, ArrayStructuresPrintTheirElementsLastFirst) {
  // The INTERNAL_ARRAY_STRUCT nodes below hold a bare pointer to this array in their right child,
  // so it has to live until the last print.
  node_ptr elements[] = {atom("a"), atom("b")};
  // The pointer carries no length. The bounds 0 and 1 stand for two elements and must agree with
  // the array above.
  node_ptr bounds = find(TWODOTS, num(0), num(1));
  node_ptr plain = find(INTERNAL_ARRAY_STRUCT, find(TYPEOF, nullptr, bounds),
                        reinterpret_cast<node_ptr>(elements));
  EXPECT_EQ(print(plain), "INTERNAL_ARRAY_STRUCT(Nil, [0,1], b, a)");
  EXPECT_EQ(print(plain, sexp), "\n(INTERNAL_ARRAY_STRUCT  Nil, [0,1], (ATOM b)\n, (ATOM a)\n)\n");
  // With an element type in the TYPEOF node the first field prints as typeof(...); the null type
  // above prints as Nil.
  node_ptr typed = find(INTERNAL_ARRAY_STRUCT, find(TYPEOF, find(BOOLEAN), bounds),
                        reinterpret_cast<node_ptr>(elements));
  EXPECT_EQ(print(typed), "INTERNAL_ARRAY_STRUCT(typeof(...), [0,1], b, a)");
}

TEST_F(PrinterTest, LongListsPrintWithoutRecursion) {
  node_ptr l = nullptr;
  for (int i = 0; i < 300000; ++i) l = NodeMgr_cons(mgr, num(1), l);
  const std::string text = print(l);
  // Each element is the character 1, and each but the last is followed by a comma and a blank:
  // three characters per element, less the two that the last one lacks.
  EXPECT_EQ(text.size(), 300000u * 3 - 2);
}

// ---------------------------------------------------------------------------
// The master printer's channels

int collect(const char* text, void* arg) {
  // The bar marks the end of a call, so the gathered text shows how the printer cut its output
  // into pieces.
  static_cast<std::string*>(arg)->append(text).append("|");
  return 1;
}

// A newly created master has no walkers yet, and without one that takes the AND node nothing is
// written.
TEST_F(PrinterTest, MasterWithoutWalkersPrintsNothing) {
  MasterPrinter_ptr empty = MasterPrinter_create(env);
  EXPECT_EQ(print(find(AND, atom("p"), atom("q")), empty), "");
  MasterPrinter_destroy(empty);
}

TEST_F(PrinterTest, StringChannelIndentsAndGrowsByTheAverageRequest) {
  MasterPrinter_ptr m = MasterPrinter_create(env);
  MasterPrinter_set_stream_type(m, STREAM_TYPE_STRING, nullptr);
  // A capacity of 1 has room for the terminating null alone, so the first character printed
  // already forces the buffer to grow. The field is read through the printer's private header.
  ASSERT_EQ(m->sstream_cap, 1u);
  EXPECT_TRUE(MasterPrinter_print_string(m, "x"));
  EXPECT_EQ(m->sstream_cap, 3u);
  // The reset drops the "x" and sets the column to 4. The indent takes that column over, so the
  // line break inside the next text is followed by four blanks.
  MasterPrinter_reset_stream(m, 4);
  master_printer_indent(m);
  EXPECT_TRUE(MasterPrinter_print_string(m, "a\nb"));
  EXPECT_STREQ(MasterPrinter_get_streamed_string(m), "a\n    b");
  master_printer_deindent(m);
  // The one indent was already matched by the deindent before, so this second one finds the stack
  // empty and unwinds.
  EXPECT_FALSE(ErrorMgr_protect(errmgr, [&] { master_printer_deindent(m); }));
  EXPECT_NE(errors().find("printout failure: empty indentation stack!"), std::string::npos);

  std::string pieces;
  StreamTypeArg arg;
  arg.function.func = collect;
  arg.function.argument = &pieces;
  MasterPrinter_set_stream_type(m, STREAM_TYPE_FUNCTION, &arg);
  MasterPrinter_reset_stream(m, 0);
  // With an indentation of zero no blanks are sent after the line break. The break itself arrives
  // as a call of its own, which gives three pieces for "ab\nc".
  master_printer_indent(m);  // column 0
  EXPECT_TRUE(MasterPrinter_print_string(m, "ab\nc"));
  EXPECT_EQ(pieces, "ab|\n|c|");
  MasterPrinter_destroy(m);
}

TEST_F(PrinterTest, SprintReturnsACopyAndOutputStreamsStayOpen) {
  char* first = sprint_node(wff, atom("p"));
  char* second = sprint_node(wff, atom("q"));
  // Checked after the second call: the first text still reads p, so the printer's buffer was not
  // handed out. Each copy is released by the caller with MMfree.
  EXPECT_STREQ(first, "p");
  EXPECT_STREQ(second, "q");
  MMfree(first);
  MMfree(second);

  FILE* out = tmpfile();
  StreamMgr_set_output_stream(streams(), out);
  EXPECT_TRUE(print_node(wff, out, atom("p")));
  // The printer was writing to the output stream of the stream manager, which it must not close.
  // The fputc below succeeds only if the file is still open, and the channel is back at its
  // default afterwards.
  MasterPrinter_close_stream(wff);
  EXPECT_EQ(fputc('x', out), 'x');  // still open
  EXPECT_EQ(MasterPrinter_get_stream_type(wff), STREAM_TYPE_DEFAULT);
  EXPECT_FALSE(ErrorMgr_protect(
      errmgr, [&] { MasterPrinter_set_stream_type(wff, static_cast<StreamType>(6), nullptr); }));
  EXPECT_NE(errors().find("MasterPrinter::set_stream_type: Invalid stream type\n"),
            std::string::npos);
}

// ---------------------------------------------------------------------------
// Normalizer

class NormalizerTest : public ExprTestEnv {
 protected:
  node_ptr normalize(node_ptr n) {
    return MasterNormalizer_normalize_node(node_env_normalizer(env), n);
  }
  // A fresh tree for p & (x = 0ud8_3): strings interned, nodes unshared.
  node_ptr fresh_copy() {
    // NodeMgr_new_node makes a new node on each call, where find returns the shared one, so two
    // copies differ as pointers although they have the same shape.
    node_ptr p = NodeMgr_new_node(mgr, ATOM, car(atom("p")), nullptr);
    node_ptr x = NodeMgr_new_node(mgr, ATOM, car(atom("x")), nullptr);
    node_ptr w = NodeMgr_new_node(mgr, NUMBER_UNSIGNED_WORD, car(word("0ud8_3")), nullptr);
    return NodeMgr_new_node(mgr, AND, p, NodeMgr_new_node(mgr, EQUAL, x, w));
  }
};

TEST_F(NormalizerTest, FreshCopiesBecomeTheSameSharedTree) {
  node_ptr a = fresh_copy();
  node_ptr b = fresh_copy();
  ASSERT_NE(a, b);
  // Sharing makes equality a pointer comparison: both copies must end at the very node that find
  // builds. A tree that is already shared comes back as itself, and null stays null.
  node_ptr na = normalize(a);
  EXPECT_EQ(na, normalize(b));
  EXPECT_EQ(na, find(AND, atom("p"), find(EQUAL, atom("x"), word("0ud8_3"))));
  EXPECT_EQ(normalize(na), na);
  EXPECT_EQ(normalize(nullptr), nullptr);
}

TEST_F(NormalizerTest, UnknownKindsBecomeNull) {
  node_ptr foreign = NodeMgr_new_node(mgr, 5000, nullptr, nullptr);
  EXPECT_EQ(normalize(foreign), nullptr);
  // Only the unknown node turns into null. Its parent keeps its kind and is shared as a NOT with a
  // null operand.
  node_ptr parent = NodeMgr_new_node(mgr, NOT, foreign, nullptr);
  EXPECT_EQ(normalize(parent), find(NOT, nullptr, nullptr));
}

TEST_F(NormalizerTest, DeepChainsNormalizeWithoutRecursion) {
  // Far deeper than a recursive walk's stack would allow.
  const int depth = 200000;
  node_ptr chain = NodeMgr_new_node(mgr, ATOM, car(atom("p")), nullptr);
  for (int i = 0; i < depth; ++i) {
    chain = NodeMgr_new_node(mgr, AND, chain, NodeMgr_new_node(mgr, TRUE, nullptr, nullptr));
  }
  node_ptr shared = normalize(chain);
  // The chain was built from unshared nodes, so the normalized root has to be another node.
  ASSERT_NE(shared, chain);
  EXPECT_EQ(node_get_type(shared), AND);
  EXPECT_EQ(cdr(shared), find(TRUE));
  // The first chain is deep on the left and this one on the right, so neither child may be
  // followed by recursion. Cells are added at the front, so the head holds the last number,
  // 199999.
  node_ptr right_chain = nullptr;
  for (int i = 0; i < depth; ++i) {
    right_chain =
        NodeMgr_cons(mgr, NodeMgr_new_node(mgr, NUMBER, NODE_FROM_INT(i), nullptr), right_chain);
  }
  EXPECT_EQ(car(normalize(right_chain)), num(depth - 1));
}

}  // namespace
