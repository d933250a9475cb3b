// An option set for one scope, its own value put back on every way out.
#ifndef IC3SMT_OPTIONS_OPTIONOVERRIDE_H
#define IC3SMT_OPTIONS_OPTIONOVERRIDE_H

namespace brox::ic3 {

template <class T>
class OptionOverride {
 public:
  OptionOverride(T& option, T value) : option(option), saved(option) { option = value; }
  ~OptionOverride() { option = saved; }
  OptionOverride(const OptionOverride&) = delete;
  OptionOverride& operator=(const OptionOverride&) = delete;

 private:
  T& option;
  T saved;
};

}  // namespace brox::ic3

#endif
