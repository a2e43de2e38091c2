/*
 * Holds a fixed table that ties each site logo to a category page and a cell in that page's grid,
 * and converts between those cells and the picture-box numbers 1..120. PlaceOfBox and BoxAt are
 * inverses over that range. Page 0 counts its boxes forwards from row 1, column 1. Each other page
 * counts backwards, so its highest number sits at row 1, column 1. EntryOfBox joins the numbering
 * to the table by working out each entry's box through BoxOf. Entries with a null title and host
 * are only shown as logos and carry no pick.
 */
#include "windows/site_directory.h"

namespace velk {
namespace {

// clang-format off
constexpr DirectoryEntry kDirectory[] = {
    // 热站推荐
    {0, 1, 1, "\\logo\\baidu.ec", "百度一下，你就知道", "www.baidu.com"},
    {0, 1, 2, "\\logo\\cctv .ec", "央视网", "www.cctv.com"},
    {0, 1, 3, "\\logo\\ifeng.ec", "凤凰网", "www.ifeng.com"},
    {0, 2, 1, "\\logo\\jd.ec", "京东网购", "www.jd.com"},
    {0, 2, 2, "\\logo\\jiayan.ec", "世纪佳缘", "www.jiayuan.com"},
    {0, 2, 3, "\\logo\\qiche.ec", "汽车之家", "www.autohome.com.cn"},
    {0, 3, 1, "\\logo\\qq.ec", "腾讯网", "www.qq.com"},
    {0, 3, 2, "\\logo\\sina.ec", "新浪网", "www.sina.com.cn"},
    {0, 3, 3, "\\logo\\sohu.ec", "搜狐网", "www.sohu.com"},
    {0, 4, 1, "\\logo\\taobao.ec", "淘宝网", "www.taobao.com"},
    {0, 4, 2, "\\logo\\wangyi.ec", "网易", "www.163.com"},
    // 影视视频
    {1, 1, 1, "\\logo\\tv\\youhu.ec", "优酷影视", "www.youku.com"},
    {1, 1, 2, "\\logo\\tv\\xinlang.ec", "新浪视频", "video.sina.com.cn"},
    {1, 1, 3, "\\logo\\tv\\vifeng.ec", "凤凰视频", "v.ifeng.com"},
    {1, 2, 1, "\\logo\\tv\\vdoubian.ec", "豆瓣视频", "movie.douban.com"},
    {1, 2, 2, "\\logo\\tv\\v.163.ec", "网易视频", "v.163.com"},
    {1, 2, 3, "\\logo\\tv\\tv.souhu.ec", "搜狐视频", "tv.sohu.com"},
    {1, 3, 1, "\\logo\\tv\\pptv.ec", "PPTV电视剧", "www.pptv.com"},
    {1, 3, 2, "\\logo\\tv\\pipi.ec", "皮皮网", "www.pipi.cn"},
    {1, 3, 3, "\\logo\\tv\\leshi.ec", "乐视网", "www.le.com"},
    {1, 4, 1, "\\logo\\tv\\ku6.ec", "酷6网", "www.ku6.com"},
    {1, 4, 2, "\\logo\\tv\\kankan.ec", "迅雷看看", "www.kankan.com"},
    {1, 4, 3, "\\logo\\tv\\jiayan.ec", "爱奇艺", "www.iqiyi.com"},
    {1, 5, 1, "\\logo\\tv\\cctv .ec", nullptr, nullptr},
    {1, 5, 2, "\\logo\\tv\\56.ec", nullptr, nullptr},
    // 新闻资讯
    {2, 1, 1, "\\logo\\new\\china.ec", "中华网", "www.china.com"},
    {2, 1, 2, "\\logo\\new\\daipiny.ec", "大洋网", "www.dayoo.com"},
    {2, 1, 3, "\\logo\\new\\huanq.ec", "环球网", "www.huanqiu.com"},
    {2, 2, 1, "\\logo\\new\\nandu.ec", "南都网", "www.oeeee.com"},
    {2, 2, 2, "\\logo\\new\\nvs.ec", "腾讯新闻", "news.qq.com"},
    {2, 2, 3, "\\logo\\new\\qqnew.ec", "中军网", "www.81.cn"},
    {2, 3, 1, "\\logo\\new\\qunwang.ec", "人民网", "www.people.com.cn"},
    {2, 3, 2, "\\logo\\new\\rengming.ec", "新浪新闻", "news.sina.com.cn"},
    {2, 3, 3, "\\logo\\new\\sinanew.ec", "搜狐新闻", "news.sohu.com"},
    {2, 4, 1, "\\logo\\new\\sohunew.ec", "中国新闻网", "www.chinanews.com.cn"},
    {2, 4, 2, "\\logo\\new\\zhinanew.ec", "中国青年报", "www.cyol.com"},
    {2, 4, 3, "\\logo\\new\\zhongjingzaix.ec", nullptr, nullptr},
    // 商城网购
    {3, 1, 1, "\\logo\\gou\\1haodian.ec", "1号店", "www.yhd.com"},
    {3, 1, 2, "\\logo\\gou\\amazom.ec", "亚马逊", "www.amazon.cn"},
    {3, 1, 3, "\\logo\\gou\\dangdanng.ec", "当当网", "www.dangdang.com"},
    {3, 2, 1, "\\logo\\gou\\fanke.ec", "凡客诚品", "www.vancl.com"},
    {3, 2, 2, "\\logo\\gou\\guomei.ec", "国美在线", "www.gome.com.cn"},
    {3, 2, 3, "\\logo\\gou\\jumei.ec", "聚美优品", "www.jumei.com"},
    {3, 3, 1, "\\logo\\gou\\lashou.ec", "拉手网", "www.lashou.com"},
    {3, 3, 2, "\\logo\\gou\\lefeng.ec", "乐峰美妆", "www.lafaso.com"},
    {3, 3, 3, "\\logo\\gou\\paipai.ec", "拍拍网", "www.paipai.com"},
    {3, 4, 1, "\\logo\\gou\\suning.ec", "苏宁易购", "www.suning.com"},
    {3, 4, 2, "\\logo\\gou\\tmall.ec", "天猫商城", "www.tmall.com"},
    // 社交微博
    {4, 1, 1, "\\logo\\vi\\dieba.ec", "贴吧", "tieba.baidu.com"},
    {4, 1, 2, "\\logo\\vi\\doubian.ec", "豆瓣", "www.douban.com"},
    {4, 1, 3, "\\logo\\vi\\kaix.ec", "开心网", "www.kaixin001.com"},
    {4, 2, 1, "\\logo\\vi\\mao.ec", "猫扑大杂烩", "dzh.mop.com"},
    {4, 2, 2, "\\logo\\vi\\renren.ec", "人人网", "www.renren.com"},
    {4, 2, 3, "\\logo\\vi\\tianya.ec", "天涯社区", "www.tianya.cn"},
    {4, 3, 1, "\\logo\\vi\\tweibo.ec", "腾讯微博", "t.qq.com"},
    {4, 3, 2, "\\logo\\vi\\weibo.ec", "新浪微博", "weibo.com"},
    {4, 3, 3, "\\logo\\vi\\zhongguan.ec", "中关村在线", "www.zol.com.cn"},
    // 文学小说
    {5, 1, 1, "\\logo\\wen\\dushu.ec", "新浪读书", "book.sina.com.cn"},
    {5, 1, 2, "\\logo\\wen\\xiaoshuo.ec", "小说阅读网", "www.readnovel.com"},
    {5, 1, 3, "\\logo\\wen\\xiaoshuow.ec", "17K小说", "www.17k.com"},
    // 生活服务
    {6, 1, 1, "\\logo\\fu\\1.ec", "携程", "www.ctrip.com"},
    {6, 1, 2, "\\logo\\fu\\2.ec", "美食天下", "www.meishichina.com"},
    {6, 1, 3, "\\logo\\fu\\3.ec", "58同城", "www.58.com"},
    {6, 2, 1, "\\logo\\fu\\4.ec", "百姓网", "www.baixing.com"},
    {6, 2, 2, "\\logo\\fu\\5.ec", "大众点评", "www.dianping.com"},
    {6, 2, 3, "\\logo\\fu\\6.ec", "赶集网", "www.ganji.com"},
    {6, 3, 1, "\\logo\\fu\\7.ec", "搜房", "www.fang.com"},
    // 投资理财
    {7, 1, 1, "\\logo\\tou\\1.ec", "网易财经", "money.163.com"},
    {7, 1, 2, "\\logo\\tou\\2.ec", "财新网", "www.caixin.com"},
    {7, 1, 3, "\\logo\\tou\\3.ec", "东方财富", "www.eastmoney.com"},
    {7, 2, 1, "\\logo\\tou\\4.ec", "凤凰财经", "finance.ifeng.com"},
    {7, 2, 2, "\\logo\\tou\\5.ec", "金融界", "www.jrj.com.cn"},
    {7, 2, 3, "\\logo\\tou\\6.ec", "1财网", "www.yicai.com"},
    {7, 3, 1, "\\logo\\tou\\7.ec", "中国证券", "www.cnstock.com"},
    {7, 3, 2, "\\logo\\tou\\8.ec", "新浪财经", "finance.sina.com.cn"},
    {7, 3, 3, "\\logo\\tou\\9.ec", nullptr, nullptr},
};
// clang-format on

}  // namespace

// The span covers the whole static array in the order it is written, and it stays valid for the
// life of the program.
std::span<const DirectoryEntry> SiteDirectory() { return kDirectory; }

// Expects a box in 1..120. Example: box 16 gives page 15 / 15 = 1 and slot 15 * 2 - 16 = 14, which
// is row 5, column 3. Box 30 gives page 1 and slot 0, which is row 1, column 1.
BoxPlace PlaceOfBox(int box) {
  const int page = (box - 1) / 15;
  // On pages after 0 the slot is counted down from the page's highest box number, 15 * (page + 1).
  const int slot = page == 0 ? box - 1 : 15 * (page + 1) - box;  // 0..14, row by row
  return {page, slot / 3 + 1, slot % 3 + 1};
}

// Inverse of PlaceOfBox. For example, page 1, row 1, column 1 gives slot 0 and box 30. Page 0, row
// 5, column 3 gives slot 14 and box 15.
int BoxAt(int page, int row, int column) {
  const int slot = (row - 1) * 3 + (column - 1);
  return page == 0 ? slot + 1 : 15 * (page + 1) - slot;
}

// In the table, host is null exactly where title is null, so a caller that checks title first
// never passes a null host here.
Text PickAddress(const DirectoryEntry& e) { return Text("http://") + e.host + "/"; }

// Searches the whole table on each call and returns the first match. Entries without a title are
// still returned, so callers check title themselves. A box that no entry lands on, such as row 5
// of page 0, gives nullptr.
const DirectoryEntry* EntryOfBox(int box) {
  for (const DirectoryEntry& e : kDirectory)
    if (BoxOf(e) == box) return &e;
  return nullptr;
}

}  // namespace velk
