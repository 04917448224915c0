#pragma once

#include <vector>

#include <QtCore/QMetaType>

// What the pivot controls ask for: the model columns of the checked entries of
// the three lists, their positions in the combined table of left, top and data
// columns the worker builds, and which measures to show. A plain value, copied
// into signals and across threads.
struct Configuration {
    std::vector<int> left_cols;
    std::vector<int> top_cols;
    std::vector<int> data_cols;
    std::vector<int> left_relevant_cols;
    std::vector<int> top_relevant_cols;
    std::vector<int> data_relevant_cols;
    bool show_sum = false;
    bool show_mean = false;
    bool show_median = false;
    bool show_count = false;
    bool show_variance = false;
    bool show_std_dev = false;

    friend bool operator==(Configuration const&, Configuration const&) = default;
};

Q_DECLARE_METATYPE(Configuration)
