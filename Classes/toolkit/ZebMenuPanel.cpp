/*
 * Instantiates the shared menu template for ZebMenuPanel and registers it for touches it shares
 * with other handlers.
 */
#include "ZebMenuPanel.h"

template class ZebMenuForms<ZebMenuPanel>;

void ZebMenuPanel::registerWithTouchDispatcher() { zeb::registerSharedTouches(this); }
