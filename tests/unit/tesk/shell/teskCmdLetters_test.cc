// The letter rows of every command that `help -a` lists: each row's usage
// block names its letter in the form of its kind, its help label names its
// letter and the command's help page explains it, its default is what the
// option set starts with, and parsing the letter sets what its kind says.
#include <cstring>
#include <string>
#include <utility>

#include "korvu/core/utils/util.h"
#include "shell_test_env.h"
#include "tesk/shell/TeskCmdOpts.h"

namespace {

class TeskCmdLettersTest : public ShellTest {
 protected:
  // Parses the command's words; -1 when parsing ended the command.
  int parse(TeskCmdOpts_ptr set, const char* command, const std::vector<std::string>& words) {
    std::vector<std::string> line = {command};
    line.insert(line.end(), words.begin(), words.end());
    Words w(line);
    int status = -1;
    if (!ErrorMgr_protect(node_env_error_mgr(env),
                          [&] { status = TeskCmdOpts_get_opts(set, w.argc(), w.argv()); })) {
      return -1;
    }
    return status;
  }

  static std::string option_of(const TeskLetter& row) {
    return row.option != nullptr ? row.option : std::string(1, row.letter);
  }

  static bool takes_argument(const TeskLetter& row) { return row.kind != TESK_LETTER_FLAG; }

  // The help page of the command: its key is the command's name, or the
  // name without its leading underscore.
  static std::string help_page(const char* command) {
    for (int i = 0; i < tesk_cmd_help_count(); ++i) {
      const std::string key = tesk_cmd_help_key(i);
      if (key == command || "_" + key == command) return tesk_cmd_help_text(i);
    }
    return "";
  }
};

TEST_F(TeskCmdLettersTest, UsageAndHelpOfEveryLetterNameItsRow) {
  set_time(TESK_DISCRETE_TIME);
  // `help` lists the commands, `help -a` the hidden ones too.
  ASSERT_EQ(run("help"), 0);
  ASSERT_EQ(run("help -a"), 0);
  const std::string listed = output();
  for (int i = 0; i < tesk_cmd_count(); ++i) {
    const TeskCmdDescr* command = tesk_cmd_descr(i);
    SCOPED_TRACE(command->name);
    EXPECT_NE(listed.find(command->name), std::string::npos);
    if (command->rows == nullptr) continue;
    // A command without a page shows no help text of its rows.
    const std::string page = help_page(command->name);
    for (int r = 0; r < command->row_count; ++r) {
      const TeskLetter& row = command->rows[r];
      SCOPED_TRACE(std::string("-") + row.letter);
      if (row.usage != nullptr) {
        // " -X" then, for a letter with an argument, a blank and its name;
        // for a flag the tab (at most one blank before it).
        std::string head(row.usage);
        const std::string self = std::string(" -") + row.letter;
        ASSERT_TRUE(head.rfind(" -%c", 0) == 0 || head.rfind(self, 0) == 0) << head;
        const std::string rest = head.substr(head.rfind(" -%c", 0) == 0 ? 4 : 3);
        if (takes_argument(row)) {
          EXPECT_TRUE(rest.size() > 1 && rest[0] == ' ' && rest[1] != '\t') << head;
        } else {
          EXPECT_TRUE(rest[0] == '\t' || rest.rfind(" \t", 0) == 0) << head;
        }
        EXPECT_EQ(row.values_usage != nullptr, row.kind == TESK_LETTER_ENUM && row.letter != 'f');
      }
      if (row.help_label != nullptr && !page.empty()) {
        EXPECT_EQ(std::string(row.help_label).rfind(std::string("-") + row.letter, 0), 0u);
        EXPECT_NE(page.find(std::string(row.help_label) + "\n\n"), std::string::npos);
        EXPECT_NE(page.find(row.help_text), std::string::npos);
      }
    }
  }
}

TEST_F(TeskCmdLettersTest, EveryLetterStartsAtItsDefaultAndParsesByItsKind) {
  set_time(TESK_DISCRETE_TIME);
  write_file("x.txt", "");
  for (int i = 0; i < tesk_cmd_count(); ++i) {
    const TeskCmdDescr* command = tesk_cmd_descr(i);
    if (command->rows == nullptr) continue;
    for (int r = 0; r < command->row_count; ++r) {
      const TeskLetter& row = command->rows[r];
      SCOPED_TRACE(std::string(command->name) + " -" + row.letter);
      const std::string name = option_of(row);
      const std::string flag = std::string("-") + row.letter;
      TeskCmdOpts_ptr set = tesk_cmd_opts_create(env, command->name);
      OptsHandler_ptr h = TeskCmdOpts_get_handler(set);
      EXPECT_TRUE(TeskCmdOpts_has_letter(set, row.letter));
      char* initial = OptsHandler_get_string_representation_option_value(h, name.c_str());
      const std::string fallback = row.from == TESK_DEFAULT_BMC_LENGTH ? "10"
                                   : row.fallback != nullptr           ? row.fallback
                                                                       : "NULL";
      EXPECT_EQ(initial, fallback);
      FREE(initial);
      switch (row.kind) {
        case TESK_LETTER_FLAG:
          if (row.letter == 'h') {
            EXPECT_EQ(parse(set, command->name, {flag}), 2);
            break;
          }
          EXPECT_EQ(parse(set, command->name, {flag}), 0);
          EXPECT_EQ(OptsHandler_get_bool_option_value(h, name.c_str()), fallback == "0");
          break;
        case TESK_LETTER_INT:
          EXPECT_EQ(parse(set, command->name, {flag, "7"}), 0);
          EXPECT_EQ(OptsHandler_get_int_option_value(h, name.c_str()), 7);
          errors();
          EXPECT_EQ(parse(set, command->name, {flag, "4294967297"}), -1);
          EXPECT_EQ(errors(), "Error: int option " + name +
                                  " cannot be set to \"4294967297\": out of range "
                                  "(-2147483648 to 2147483647).\n");
          EXPECT_EQ(OptsHandler_get_int_option_value(h, name.c_str()), 7);
          break;
        case TESK_LETTER_TEXT:
          EXPECT_EQ(parse(set, command->name, {flag, "x.txt"}), 0) << errors();
          EXPECT_STREQ(OptsHandler_get_string_option_value(h, name.c_str()), "x.txt");
          break;
        case TESK_LETTER_ENUM: {
          errors();
          const bool keeps = (row.rules & TESK_RULE_KEEP_DEFAULT) != 0;
          EXPECT_EQ(parse(set, command->name, {flag, "nosuch"}), keeps ? 0 : -1);
          const std::string said = errors();
          EXPECT_EQ(said.find("Valid values are") != std::string::npos, !keeps) << said;
          char* value = OptsHandler_get_string_representation_option_value(h, name.c_str());
          EXPECT_EQ(value, fallback);
          FREE(value);
          break;
        }
      }
      TeskCmdOpts_destroy(set);
      errors();
      output();
    }
  }
}

// Every command parses the letters its users and scripts know: a letter
// left out, added or turned into a flag silently changes what the command
// accepts.
TEST_F(TeskCmdLettersTest, LettersOfEveryCommand) {
  const std::pair<const char*, const char*> table[] = {
      {"tesk_check_refinement", "C:hi:k:a:f:o:c:Ot:swj"},
      {"tesk_print_proof_obligations", "hi:o:"},
      {"tesk_check_implementation", "c:C:f:hi:I:o:k:l:a:t:"},
      {"tesk_check_syntax", "hi:p:Q"},
      {"tesk_print_system_implementation", "a:hi:Lm:o:"},
      {"_tesk_print_info", "hi:"},
      {"tesk_check_receptiveness", "c:C:hi:I:"},
      {"tesk_check_consistency", "hi:j"},
      {"_tesk_validate_xml", "hx:s:"},
      {"tesk_check_composite_impl", "a:C:f:hi:k:l:Lm:Mo:Rs:S:t:"},
      {"tesk_check_validation_prop", "hi:a:wP:T:c:r:p:f:o:us"},
      {"go_tesk", "hi:"},
      {"tesk_write_anonymized_models", "hi:m:d:"},
      {"tesk_print_implementation_template", "hc:Fi:Lm:"},
      {"_tesk_split_contracts", "hi:"},
      {"tesk_compute_fault_tree", "C:hi:k:a:m:x:f:o:"},
      {"_tesk_generate_miter", "hi:a:o:m:"},
      {"tesk_show_property", "hvc:agqrtfn:P:s"},
      {"tesk_debug_property", "hn:P:s"},
      {"tesk_tighten_contract_refinement", "C:hc:g:i:f:o:s"},
      {"_tesk_generate_tighten_script", "hi:s"},
      {"_tesk_write_constraint_2_behaviour_model", "ho:"},
      {"tesk_instantiate_parametric_arch", "hi:I:p:o:"},
      {"tesk_instantiate_automatically_arch", "hi:I:p:b:"},
      {"tesk_get_required_arch_params", "hi:o:X"},
      {"tesk_check_param_refinement", "C:hi:k:a:f:o:c:Ot:b:s"},
  };
  int with_rows = 0;
  for (int i = 0; i < tesk_cmd_count(); ++i) with_rows += tesk_cmd_descr(i)->rows != nullptr;
  EXPECT_EQ(with_rows, static_cast<int>(sizeof(table) / sizeof(table[0])));
  for (const auto& [name, letters] : table) {
    SCOPED_TRACE(name);
    const TeskCmdDescr* command = tesk_cmd_find(name);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(TeskCmdOpts_letters_of(command->rows, command->row_count), letters);
  }
}

}  // namespace
