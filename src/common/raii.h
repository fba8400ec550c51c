// Ownership helpers for GLib, GObject and cairo values, so that no path leaks
// on an early return.
#pragma once

#include <cairo.h>
#include <glib-object.h>
#include <glib.h>

#include <memory>

namespace vdl {

struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
struct GObjectDeleter {
  void operator()(void* p) const {
    if (p) g_object_unref(p);
  }
};
struct GErrorDeleter {
  void operator()(GError* e) const {
    if (e) g_error_free(e);
  }
};
struct GStrvDeleter {
  void operator()(gchar** v) const { g_strfreev(v); }
};
struct GDateTimeDeleter {
  void operator()(GDateTime* d) const {
    if (d) g_date_time_unref(d);
  }
};
struct CairoDeleter {
  void operator()(cairo_t* c) const {
    if (c) cairo_destroy(c);
  }
};
struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* s) const {
    if (s) cairo_surface_destroy(s);
  }
};

using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;
using GStrvPtr = std::unique_ptr<gchar*, GStrvDeleter>;
using GDateTimePtr = std::unique_ptr<GDateTime, GDateTimeDeleter>;
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;

// Collects a GError out-parameter: `GError* raw = nullptr; f(&raw); GErrorPtr e(raw);`
}  // namespace vdl
