/*
 * ip_names.cpp - the names of the integer program's variables and rows.
 *
 * Variables are not passed between the parts that build the model: each
 * is created under a name made of instance Ids, and every user builds the
 * same name again and asks the model for it.  Every name is made by
 * varName, every event-resource key by eventResourceKey and every
 * subevent name by subeventName, so that a format is spelled in one
 * place, and names are taken apart again by nameFields and nameParts.
 *
 * A name carries any Id.  Two joins build names: the parts of a subevent
 * name or key are joined by '|', the fields of a name by ','.  Each join
 * writes the bytes of its pieces that would break it as '%' and two
 * upper-case hex digits: a part its '%' and '|', a field its '%', ',' and
 * the bytes the model files cannot hold (blanks and other control bytes,
 * which end a name there, and ':', two of which in one name make the LP
 * reader take it for a row label).  A part is encoded again as a field,
 * so an Id holding '%' or '|' is encoded twice inside a subevent name or
 * key and once elsewhere.  An Id without any of those bytes is written
 * as it is.  Bytes above 127 are kept: the LP reader takes them as part
 * of a name.
 */
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* The bytes a join of parts escapes. */
bool PartByte(unsigned char ch)
{
  return ch == '%' || ch == '|';
}

/* The bytes a join of fields escapes. */
bool FieldByte(unsigned char ch)
{
  return ch == '%' || ch == ',' || ch == ':' || ch <= ' ' || ch == 0x7f;
}

void AppendEncoded(std::string *res, std::string_view text,
  bool (*special)(unsigned char))
{
  static const char hex[] = "0123456789ABCDEF";
  for( char c : text )
  {
    unsigned char ch = (unsigned char) c;
    if( special(ch) )
    {
      *res += '%';
      *res += hex[ch >> 4];
      *res += hex[ch & 15];
    }
    else
      *res += c;
  }
}

template <typename Fields>
std::string JoinName(std::string_view prefix, const Fields &fields)
{
  std::string res(prefix);
  bool first = true;
  res += '(';
  for( std::string_view field : fields )
  {
    if( !first )
      res += ',';
    AppendEncoded(&res, field, FieldByte);
    first = false;
  }
  res += ')';
  return res;
}

int HexValue(char c)
{
  if( c >= '0' && c <= '9' )
    return c - '0';
  if( c >= 'A' && c <= 'F' )
    return c - 'A' + 10;
  if( c >= 'a' && c <= 'f' )
    return c - 'a' + 10;
  return -1;
}

/* True when two slots of one resource type can take one resource. */
bool ShareResource(ZOR_EVENT_RESOURCE a, ZOR_EVENT_RESOURCE b)
{
  ZOR_RESOURCE pa = ZorEventResourcePreassignedResource(a);
  ZOR_RESOURCE pb = ZorEventResourcePreassignedResource(b);
  if( pa == NULL && pb == NULL )
    return ZorResourceTypeResourceCount(ZorEventResourceResourceType(a)) > 0;
  return pa == NULL || pb == NULL || pa == pb;
}

/* The restored pieces of text between occurrences of delim, every one
   kept: n delimiters give n + 1 pieces. */
std::vector<std::string> Pieces(std::string_view text, char delim)
{
  std::vector<std::string> res;
  size_t start = 0;
  for( ;; )
  {
    size_t pos = text.find(delim, start);
    res.push_back(restoredText(text.substr(start, pos - start)));
    if( pos == std::string_view::npos )
      return res;
    start = pos + 1;
  }
}

} // namespace

std::string varName(std::string_view prefix,
  std::initializer_list<std::string_view> fields)
{
  return JoinName(prefix, fields);
}

std::string varName(std::string_view prefix,
  const std::vector<std::string> &fields)
{
  return JoinName(prefix, fields);
}

std::string subeventName(std::string_view eventId, int d, int k)
{
  std::string res;
  AppendEncoded(&res, eventId, PartByte);
  res += '|';
  res += std::to_string(d);
  res += '|';
  res += std::to_string(k);
  return res;
}

std::string eventResourceKey(ZOR_EVENT_RESOURCE er)
{
  const char *role = ZorEventResourceRole(er);
  std::string res;
  AppendEncoded(&res, ZorResourceTypeId(ZorEventResourceResourceType(er)),
    PartByte);
  res += '|';
  if( role != NULL )
    AppendEncoded(&res, role, PartByte);

  /* a slot that can take a resource an earlier slot of the same type and
     role can take would share that slot's names; its number among the
     event's slots of that type and role keeps them apart */
  ZOR_EVENT e = ZorEventResourceEvent(er);
  int index = ZorEventResourceEventIndex(er), number = 1;
  bool collides = false;
  for( int j = 0; j < index; j++ )
  {
    ZOR_EVENT_RESOURCE other = ZorEventResource(e, j);
    const char *r2 = ZorEventResourceRole(other);
    if( ZorEventResourceResourceType(other) ==
        ZorEventResourceResourceType(er) &&
      strcmp(role != NULL ? role : "", r2 != NULL ? r2 : "") == 0 )
    {
      number++;
      collides = collides || ShareResource(other, er);
    }
  }
  if( collides )
  {
    res += '|';
    res += std::to_string(number);
  }
  return res;
}

std::string restoredText(std::string_view text)
{
  std::string res;
  res.reserve(text.size());
  for( size_t i = 0; i < text.size(); i++ )
  {
    int hi, lo;
    if( text[i] == '%' && i + 2 < text.size() &&
      (hi = HexValue(text[i + 1])) >= 0 && (lo = HexValue(text[i + 2])) >= 0 )
    {
      res += (char) (hi * 16 + lo);
      i += 2;
    }
    else
      res += text[i];
  }
  return res;
}

std::vector<std::string> nameFields(const std::string &name)
{
  std::vector<std::string> res;
  size_t open = name.find('(');
  if( open == std::string::npos || name.size() < open + 2 ||
    name.back() != ')' )
    return res;
  return Pieces(std::string_view(name).substr(open + 1, name.size() - open - 2),
    ',');
}

std::vector<std::string> nameParts(const std::string &field)
{
  return Pieces(field, '|');
}

void split(const std::string &text, char delim,
  std::vector<std::string> *pieces)
{
  size_t start = 0;
  while( start < text.size() )
  {
    size_t pos = text.find(delim, start);
    if( pos == std::string::npos )
    {
      pieces->push_back(text.substr(start));
      break;
    }
    pieces->push_back(text.substr(start, pos - start));
    start = pos + 1;
  }
}

std::vector<std::string> split(const std::string &text, char delim)
{
  std::vector<std::string> res;
  split(text, delim, &res);
  return res;
}

} // namespace ip
