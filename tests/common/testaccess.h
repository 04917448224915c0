#pragma once

// Defines a test-access class template ACCESS<Object> for CLASS, a friend of
// CLASS, with one accessor per member named by MEMBERS(X): each returns a
// reference to the member of that name (const for a const object). Also
// defines access(object) for CLASS and CLASS const.
// clang-format off
#define GRIDLARK_TEST_ACCESSOR(name) auto& name() const { return m_object.name; }
#define GRIDLARK_DEFINE_TEST_ACCESS(ACCESS, CLASS, MEMBERS) \
    template <typename Object> class ACCESS { \
    public: \
        explicit ACCESS(Object& object) : m_object(object) {} \
        MEMBERS(GRIDLARK_TEST_ACCESSOR) \
    private: \
        Object& m_object; \
    }; \
    inline ACCESS<CLASS> access(CLASS& object) { return ACCESS<CLASS>(object); } \
    inline ACCESS<CLASS const> access(CLASS const& object) { return ACCESS<CLASS const>(object); }
// clang-format on
