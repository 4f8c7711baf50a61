#include "automation/error.h"
#include "player/module_through_com.h"

namespace k57260::player {

bool CanHostThroughCom() { return false; }

automation::Ref<host::AbstractModule> CreateModuleThroughCom() {
  throw automation::Error::CannotCreateObject();
}

}  // namespace k57260::player
