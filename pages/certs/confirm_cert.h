#pragma once

// A page class that the main window holds for the whole run and uses for nothing else: it has no
// window and no data.
class CConfirmCert {};
