#include "ZebBeganMenu2.h"

// Everything lives in the shared touch-down template; instantiating it here keeps one copy.
template class ZebMenuForms<ZebBeganMenu2>;
template class ZebTouchDownMenu<ZebBeganMenu2>;
