#pragma once

namespace sepal::win32 {

// COM for the calling thread as a single-threaded apartment, for as long as this object lives.
class ComApartment {
public:
    ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;
    ~ComApartment();

    // False when the thread was already in another kind of apartment.
    bool entered() const { return _entered; }

private:
    bool _entered;
};

} // namespace sepal::win32
