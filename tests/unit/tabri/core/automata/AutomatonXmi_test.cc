// XMI documents of automata read back with libxml2: one subvertex per
// location, one transition element per transition, in both dialects.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <string>
#include <vector>

#include "tabri/core/automata/AutomataNamedLoc.h"
#include "unit/tabri/core/automata/automata_test_env.h"

namespace {

std::string attr(xmlNodePtr n, const char* name) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  std::string res = v == nullptr ? "<none>" : reinterpret_cast<const char*>(v);
  xmlFree(v);
  return res;
}

// Walks n, its following siblings and all their descendants in document order, appending matches
// to out without clearing it. Passing the children of an element therefore confines the search to
// its inside. libxml2 keeps a namespace prefix apart from the node's name, so name is given
// without one.
void collect(xmlNodePtr n, const char* name, std::vector<xmlNodePtr>& out) {
  for (; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (std::string(reinterpret_cast<const char*>(n->name)) == name) out.push_back(n);
    collect(n->children, name, out);
  }
}

class AutomatonXmiTest : public AutomataTest {
 protected:
  // Named locations 1 ... names.size(), the first initial.
  Automaton_ptr named(const std::vector<std::string>& names, const std::vector<Edge>& edges) {
    Automaton_ptr aut = Automaton_create();
    for (const std::string& n : names) {
      AutomataNamedLoc_ptr l = AutomataNamedLoc_create_and_add_to_automaton(
          manager, ABSTRACT_AUTOMATON(aut), false, n.c_str());
      // The count is 1 only just after the first location went in, which makes that one initial
      // and no later one.
      if (AbstractAutomaton_get_location_count(ABSTRACT_AUTOMATON(aut)) == 1) {
        AbstractAutomaton_add_initial_location(ABSTRACT_AUTOMATON(aut), AUTOMATA_LOC(l));
      }
    }
    // Edges name their ends by location number, so they can be added only once every location
    // exists.
    for (const Edge& e : edges) Automaton_new_transition(manager, aut, e.from, e.to, e.label);
    return aut;
  }

  // Prints the automaton to a temporary file and parses what was written. The caller owns the
  // document and frees it with xmlFreeDoc. Text that is not well-formed gives nullptr, with the
  // text in the failure message, so callers assert on the result before using it.
  xmlDocPtr document(Automaton_ptr aut, int dialect) {
    FILE* f = tmpfile();
    Automaton_print_xmi(aut, env, f, dialect);
    const std::string text = read_all(f);
    fclose(f);
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "automaton.xmi",
                                  nullptr, XML_PARSE_NONET);
    EXPECT_NE(doc, nullptr) << text;
    return doc;
  }
};

TEST_F(AutomatonXmiTest, BothDialectsDescribeTheAutomaton) {
  // The names hold < and &, which have to be escaped in the XML for the parse to succeed and come
  // back decoded. The edges cover an unlabelled transition, two parallel ones from 1 to 2, and a
  // self-loop on 3.
  Automaton_ptr aut = named({"Initial", "S<2>", "S&3"},
                            {{1, 2, ltrue()}, {1, 2, a}, {2, 3, b}, {3, 3, land(a, b)}});
  for (int dialect : {1, 2}) {
    SCOPED_TRACE("dialect " + std::to_string(dialect));
    xmlDocPtr doc = document(aut, dialect);
    ASSERT_NE(doc, nullptr);
    xmlNodePtr root = xmlDocGetRootElement(doc);
    std::vector<xmlNodePtr> states, transitions, triggers, elements;
    collect(root, "subvertex", states);
    collect(root, "transition", transitions);
    collect(root, "trigger", triggers);
    collect(root, "element", elements);

    std::map<std::string, xmlNodePtr> by_id;
    // Looking states up by id keeps the checks independent of the order in which the document
    // lists them.
    for (xmlNodePtr s : states) by_id[attr(s, "id")] = s;
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(attr(by_id.at("_s1"), "name"), "Initial");
    EXPECT_EQ(attr(by_id.at("_s1"), "kind"), "initial");
    EXPECT_EQ(attr(by_id.at("_s2"), "name"), "S<2>");
    EXPECT_EQ(attr(by_id.at("_s3"), "name"), "S&3");
    EXPECT_EQ(attr(by_id.at("_s3"), "type"), "uml:State");

    // Every transition once, its ends as in the automaton, its label as the
    // trigger's name unless it is TRUE.
    ASSERT_EQ(transitions.size(), 4u);
    std::multiset<std::string> edges;
    std::map<std::string, std::string> trigger_of;
    for (xmlNodePtr t : transitions) {
      std::vector<xmlNodePtr> inner;
      // Starting at t->children finds only the triggers nested in this transition; none there
      // means its label is TRUE.
      collect(t->children, "trigger", inner);
      const std::string label = inner.empty() ? "TRUE" : attr(inner[0], "name");
      edges.insert(attr(t, "source") + ">" + attr(t, "target") + ":" + label);
      trigger_of[attr(t, "id")] = label;
    }
    EXPECT_EQ(edges, (std::multiset<std::string>{"_s1>_s2:TRUE", "_s1>_s2:a", "_s2>_s3:b",
                                                 "_s3>_s3:(a & b)"}));
    // Four transitions, one of them TRUE and so without a trigger, leave three.
    EXPECT_EQ(triggers.size(), 3u);

    // The outgoing and incoming lists name each transition once.
    auto names = [&](const std::string& list) {
      std::multiset<std::string> res;
      size_t from = 0;
      while (from < list.size()) {
        size_t to = list.find(' ', from);
        if (to == std::string::npos) to = list.size();
        res.insert(trigger_of.at(list.substr(from, to - from)));
        from = to + 1;
      }
      return res;
    };
    EXPECT_EQ(names(attr(by_id.at("_s1"), "outgoing")), (std::multiset<std::string>{"TRUE", "a"}));
    EXPECT_EQ(names(attr(by_id.at("_s2"), "incoming")), (std::multiset<std::string>{"TRUE", "a"}));
    EXPECT_EQ(attr(by_id.at("_s1"), "incoming"), "");
    // The self-loop counts as incoming too, next to the transition from _s2.
    EXPECT_EQ(names(attr(by_id.at("_s3"), "incoming")),
              (std::multiset<std::string>{"b", "(a & b)"}));

    // Only dialect 1 writes an element per location, tied to it by its subject. Dialect 2 writes
    // none, and there the namespaces declared on the root are compared as a vector, so their order
    // matters as well.
    if (dialect == 1) {
      std::multiset<std::string> subjects;
      for (xmlNodePtr e : elements) subjects.insert(attr(e, "subject"));
      EXPECT_EQ(subjects, (std::multiset<std::string>{"_s1", "_s2", "_s3"}));
    } else {
      EXPECT_TRUE(elements.empty());
      std::vector<std::string> declared;
      for (xmlNsPtr ns = root->nsDef; ns != nullptr; ns = ns->next) {
        declared.push_back(reinterpret_cast<const char*>(ns->prefix));
      }
      EXPECT_EQ(declared, (std::vector<std::string>{"uml", "xmi", "ecore"}));
    }
    // The collected node pointers belong to doc and die with it. The automaton outlives the loop,
    // so the second dialect prints the same object as the first.
    xmlFreeDoc(doc);
  }
  Automaton_destroy(aut);
}

// Without transitions both lists must still be written, as empty attributes.
TEST_F(AutomatonXmiTest, LoneInitialLocation) {
  Automaton_ptr aut = named({"Initial"}, {});
  xmlDocPtr doc = document(aut, 1);
  ASSERT_NE(doc, nullptr);
  std::vector<xmlNodePtr> states, transitions;
  collect(xmlDocGetRootElement(doc), "subvertex", states);
  collect(xmlDocGetRootElement(doc), "transition", transitions);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(attr(states[0], "kind"), "initial");
  EXPECT_EQ(attr(states[0], "outgoing"), "");
  EXPECT_EQ(attr(states[0], "incoming"), "");
  EXPECT_TRUE(transitions.empty());
  xmlFreeDoc(doc);
  Automaton_destroy(aut);
}

}  // namespace
