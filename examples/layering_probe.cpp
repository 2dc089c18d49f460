// Compiled with the include path of one module only: the header of a module
// that is not below it (KYN_PROBE_HEADER) must not be found.
#include KYN_PROBE_HEADER
