#pragma once
// Why a text input's should-change handler refused a key: a character the input does not take,
// the input full at its longest, or a second decimal separator. A handler that knows tells it by
// returning refusingKey(why), which is false; a refusal it does not explain counts as the
// character's. The console says it (see userType). Main loop only.

namespace ui {

enum class KeyRefusal { character, full, secondDecimalSeparator };
bool refusingKey(KeyRefusal why);

}
