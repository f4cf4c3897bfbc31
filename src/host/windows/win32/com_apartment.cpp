/*
 * Pairs a successful CoInitializeEx, S_FALSE for an already initialised thread included, with one
 * CoUninitialize.
 */
#include "com_apartment.h"

#include <objbase.h>

namespace sepal::win32 {

ComApartment::ComApartment()
    : _entered(
          SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}

ComApartment::~ComApartment() {
    if (_entered) {
        CoUninitialize();
    }
}

} // namespace sepal::win32
