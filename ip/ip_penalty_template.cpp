/*
 * ip_penalty_template.cpp - how a constraint's deviations become rows and
 * a weighted cost.
 *
 * Every constraint row family prices its constraints here: the family
 * writes the deviation of each point, the template decides by the phase
 * gate whether the point's rows are strict, carry a slack or are left
 * out, turns the slack into a cost by the constraint's cost function and
 * finally ties the weighted cost of the whole constraint to f(c).  All
 * variables are found by name; the deviation builders of
 * ip_penalty_variables.cpp made them over the same points under the same
 * gate.
 */
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* The link row vectors of one family. */
struct LinkRows {
  std::vector<mip::Constr> *f, *u, *i, *i2, *o;
};

LinkRows LinksOf(const std::string &label)
{
#define IP_LINKS_OF(K)                                                         \
  if( label == #K )                                                            \
    return {&linkS##K##F, &linkS##K##U, &linkS##K##I, &linkS##K##I2,           \
      &linkS##K##O};
  IP_PENALTY_KINDS(IP_LINKS_OF)
#undef IP_LINKS_OF
  MAssert(false, "PenaltyConstraint: unknown family label %s", label.c_str());
  return {NULL, NULL, NULL, NULL, NULL};
}

} // namespace

PenaltyConstraint::PenaltyConstraint(mip::Model *model, const char *label,
  ZOR_CONSTRAINT c)
  : PenaltyConstraint(model, label, ZorConstraintId(c),
      ZorConstraintRequired(c), ZorConstraintWeight(c),
      ZorCostFunctionShow(ZorConstraintCostFunction(c)))
{}

PenaltyConstraint::PenaltyConstraint(mip::Model *model, const char *label,
  const std::string &id, bool required, int weight, const std::string &costText)
  : model_(model),
    label_(label),
    id_(id),
    costText_(costText),
    required_(required),
    weight_(weight),
    inMonitor_(false),
    monitorHasPoint_(false)
{
  LinksOf(label_); /* an unknown label is a caller's error */
}

std::vector<std::string> PenaltyConstraint::Fields(
  const std::vector<std::string> &fields, const std::string *last) const
{
  std::vector<std::string> res;
  res.reserve(fields.size() + 2);
  res.push_back(id_);
  res.insert(res.end(), fields.begin(), fields.end());
  if( last != NULL )
    res.push_back(*last);
  return res;
}

bool PenaltyConstraint::MainRows(const std::vector<std::string> &fields,
  std::vector<PenaltyRow> &rows, mip::Var *slack)
{
  if( skipped() )
    return false;
  if( strict() )
  {
    for( PenaltyRow &row : rows )
      row.rows->push_back(model_->addConstr(row.deviation, row.sense,
        mip::LinExpr(0.0), row.name));
    return false;
  }
  *slack = model_->getVarByName(varName("s" + label_, Fields(fields)));
  for( PenaltyRow &row : rows )
    row.rows->push_back(model_->addConstr(row.deviation, row.sense,
      mip::LinExpr(*slack), row.name));
  return true;
}

void PenaltyConstraint::Point(const std::vector<std::string> &fields,
  std::vector<PenaltyRow> rows, const char *alsoCosted, double share)
{
  mip::Var s;
  if( !MainRows(fields, rows, &s) )
    return;
  mip::LinExpr slack(s);
  if( alsoCosted != NULL )
    slack.addTerm(1.0,
      model_->getVarByName(
        varName(std::string("s") + alsoCosted, Fields(fields))));
  bool linear = costText_ == "Sum" || costText_ == "Linear";
  if( inMonitor_ && !linear )
  {
    if( !monitorHasPoint_ )
    {
      monitorHasPoint_ = true;
      monitorFirst_ = fields;
      monitorSum_ = mip::LinExpr();
    }
    monitorSum_ += share * slack;
  }
  else
    CostStep(fields, slack, share);
}

void PenaltyConstraint::RowsOnly(const std::vector<std::string> &fields,
  std::vector<PenaltyRow> rows)
{
  mip::Var s;
  MainRows(fields, rows, &s);
}

void PenaltyConstraint::BeginMonitor()
{
  MAssert(!inMonitor_, "PenaltyConstraint::BeginMonitor: already open");
  inMonitor_ = true;
  monitorHasPoint_ = false;
}

void PenaltyConstraint::EndMonitor()
{
  MAssert(inMonitor_, "PenaltyConstraint::EndMonitor: none open");
  inMonitor_ = false;
  if( monitorHasPoint_ )
    CostStep(monitorFirst_, monitorSum_, 1.0);
  monitorHasPoint_ = false;
}

void PenaltyConstraint::CostStep(const std::vector<std::string> &fields,
  const mip::LinExpr &slack, double share)
{
  LinkRows links = LinksOf(label_);
  std::vector<std::string> named = Fields(fields);
  if( costText_ == "Sum" || costText_ == "Linear" )
    cost_ += share * slack;
  else if( costText_ == "SumSteps" || costText_ == "Step" )
  {
    mip::Var u = model_->getVarByName(varName("u" + label_, named));
    cost_.addTerm(share, u);
    links.u->push_back(model_->addConstr(1000.0 * u >= slack,
      varName("linkS" + label_ + "U", named)));
  }
  else if( costText_ == "SumSquares" || costText_ == "Quadratic" )
  {
    int n = (int) iValues.size();
    mip::LinExpr values, ones, top;
    std::string oneHot = "s" + label_ + "i";
    for( int i = 0; i < n; i++ )
    {
      std::string index = std::to_string(i);
      mip::Var v =
        model_->getVarByName(varName(oneHot, Fields(fields, &index)));
      cost_.addTerm(share * i * i, v);
      values.addTerm((double) i, v);
      ones.addTerm(1.0, v);
      if( i == n - 1 )
        top.addTerm(1000.0, v);
    }
    mip::Var over = model_->getVarByName(varName("s" + label_ + "o", named));
    cost_.addTerm(share * (2.0 * n - 1.0), over);
    values.addTerm(1.0, over);
    links.i->push_back(model_->addConstr(values == slack,
      varName("linkS" + label_ + "I", named)));
    links.i2->push_back(model_->addConstr(ones == mip::LinExpr(1.0),
      varName("linkS" + label_ + "I2", named)));
    links.o->push_back(model_->addConstr(mip::LinExpr(over) <= top,
      varName("linkS" + label_ + "O", named)));
  }
  /* any other text: the slack stays free of cost */
}

void PenaltyConstraint::Finish()
{
  MAssert(!inMonitor_, "PenaltyConstraint::Finish: a monitor is open");
  if( !priced() )
    return;
  mip::Var fc = model_->getVarByName(varName("f", {id_}));
  LinksOf(label_).f->push_back(
    model_->addConstr((double) weight_ * cost_ == mip::LinExpr(fc),
      varName("linkS" + label_ + "F", {id_})));
}

} // namespace ip
