#include "ZebBeganMenu.h"

// Everything lives in the shared touch-down template; instantiating it here keeps one copy.
template class ZebMenuForms<ZebBeganMenu>;
template class ZebTouchDownMenu<ZebBeganMenu>;
