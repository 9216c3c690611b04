#pragma once
// Room for contacts to be filled, each built by ContactPoint's initialisers.
// A ContactPoint declared the plain way is cleared whole, padding included,
// with a string store whose start-up costs more than the few vector stores
// its initialisers need; built in place here, it gets those stores only.
#include <new>

#include "phcollide/contactpoint.h"

template <int N>
class FreshContacts {
public:
    FreshContacts() {
        for (int i = 0; i < N; ++i) new (m_storage + i * sizeof(ContactPoint)) ContactPoint;
    }
    FreshContacts(const FreshContacts&) = delete;
    FreshContacts& operator=(const FreshContacts&) = delete;

    ContactPoint* points() { return std::launder(reinterpret_cast<ContactPoint*>(m_storage)); }
    ContactPoint& operator[](int i) { return points()[i]; }

private:
    alignas(ContactPoint) unsigned char m_storage[N * sizeof(ContactPoint)];
};
