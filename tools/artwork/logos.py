"""The site picker's logos under install-tree/logo/: GIF89a of 120x73, the
size of a tile, each drawn as a tile face (tiles.draw_face): the site's name
in white on a colour of its own, a category word in the band the hover bar
covers. A pick copies a logo's bytes into a tile's picture file, so a picked
site looks like the shipped tiles.

The layout: eleven files at the top (cctv with a blank before its
extension) and eight sub-folders. Three paths the picker asks for are left
out (tou/9.ec, new/zhongjingzaix.ec, tv/56.ec; none of them carries a pick)
and six files are shipped that the picker never reads (tou/9.ce, zi/1.ec,
new/zhongjing.ec and three in tv)."""
from .gif import save_gif
from .tiles import draw_face

# (path under logo/, name on the face, category word, face colour)
LOGOS = [
    ("baidu.ec", "百度", "搜索", "#3B6FE0"),
    ("cctv .ec", "央视网", "综合", "#C8312F"),
    ("ifeng.ec", "凤凰网", "综合", "#B8252B"),
    ("jd.ec", "京东网购", "购物", "#D63447"),
    ("jiayan.ec", "世纪佳缘", "交友", "#E0559A"),
    ("qiche.ec", "汽车之家", "汽车", "#2E6BC6"),
    ("qq.ec", "腾讯网", "门户", "#1E9BD7"),
    ("sina.ec", "新浪网", "门户", "#E4573D"),
    ("sohu.ec", "搜狐网", "门户", "#E8A21B"),
    ("taobao.ec", "淘宝网", "购物", "#F07C1F"),
    ("wangyi.ec", "网易", "门户", "#C92C2C"),
    # Film and video.
    ("tv/youhu.ec", "优酷影视", "视频", "#1F8FE6"),
    ("tv/xinlang.ec", "新浪视频", "视频", "#E4573D"),
    ("tv/vifeng.ec", "凤凰视频", "视频", "#B8252B"),
    ("tv/vdoubian.ec", "豆瓣视频", "视频", "#2E963D"),
    ("tv/v.163.ec", "网易视频", "视频", "#C92C2C"),
    ("tv/tv.souhu.ec", "搜狐视频", "视频", "#E8A21B"),
    ("tv/pptv.ec", "PPTV", "电视剧", "#1C7ED6"),
    ("tv/pipi.ec", "皮皮网", "影视", "#7A4FCF"),
    ("tv/leshi.ec", "乐视网", "视频", "#D93A3A"),
    ("tv/ku6.ec", "酷6网", "视频", "#EA6A1F"),
    ("tv/kankan.ec", "迅雷看看", "视频", "#2A86D9"),
    ("tv/jiayan.ec", "爱奇艺", "视频", "#3BAA35"),
    ("tv/cctv .ec", "央视影音", "直播", "#C8312F"),
    ("tv/56com.ec", "56网", "视频", "#E35B2A"),
    ("tv/tudou.ec", "土豆网", "视频", "#E86A1A"),
    ("tv/m1905.ec", "电影网", "电影", "#9C2F8F"),
    # News.
    ("new/china.ec", "中华网", "新闻", "#B32C2C"),
    ("new/daipiny.ec", "大洋网", "新闻", "#2266B8"),
    ("new/huanq.ec", "环球网", "国际", "#1C5FA8"),
    ("new/nandu.ec", "南都网", "新闻", "#D14A2B"),
    ("new/nvs.ec", "腾讯新闻", "新闻", "#1E9BD7"),
    ("new/qqnew.ec", "中军网", "军事", "#3F6B2E"),
    ("new/qunwang.ec", "人民网", "新闻", "#C42B24"),
    ("new/rengming.ec", "新浪新闻", "新闻", "#5363DB"),
    ("new/sinanew.ec", "搜狐新闻", "新闻", "#E8A21B"),
    ("new/sohunew.ec", "中国新闻网", "新闻", "#2B59A8"),
    ("new/zhinanew.ec", "中国青年报", "新闻", "#D0342C"),
    ("new/zhongjing.ec", "中经在线", "经济", "#2F7F9E"),
    # Shopping.
    ("gou/1haodian.ec", "1号店", "超市", "#E0850B"),
    ("gou/amazom.ec", "亚马逊", "购物", "#232F3E"),
    ("gou/dangdanng.ec", "当当网", "图书", "#D8363C"),
    ("gou/fanke.ec", "凡客诚品", "服装", "#A42E33"),
    ("gou/guomei.ec", "国美在线", "电器", "#C71F2D"),
    ("gou/jumei.ec", "聚美优品", "美妆", "#DE4687"),
    ("gou/lashou.ec", "拉手网", "团购", "#E5592E"),
    ("gou/lefeng.ec", "乐峰美妆", "美妆", "#D94E8F"),
    ("gou/paipai.ec", "拍拍网", "购物", "#2F77D0"),
    ("gou/suning.ec", "苏宁易购", "电器", "#E7A500"),
    ("gou/tmall.ec", "天猫商城", "购物", "#C40000"),
    # Social sites and microblogs.
    ("vi/dieba.ec", "贴吧", "社区", "#3A66D6"),
    ("vi/doubian.ec", "豆瓣", "社区", "#2E963D"),
    ("vi/kaix.ec", "开心网", "社交", "#D4362E"),
    ("vi/mao.ec", "猫扑", "大杂烩", "#E2742A"),
    ("vi/renren.ec", "人人网", "社交", "#2A63B8"),
    ("vi/tianya.ec", "天涯社区", "论坛", "#3E7CB1"),
    ("vi/tweibo.ec", "腾讯微博", "微博", "#1E9BD7"),
    ("vi/weibo.ec", "新浪微博", "微博", "#E6162D"),
    ("vi/zhongguan.ec", "中关村在线", "数码", "#2D5AA8"),
    # Reading.
    ("wen/dushu.ec", "新浪读书", "读书", "#8A5A2B"),
    ("wen/xiaoshuo.ec", "小说阅读网", "小说", "#B0413E"),
    ("wen/xiaoshuow.ec", "17K小说", "小说", "#2C7A7B"),
    # Everyday services.
    ("fu/1.ec", "携程", "旅行", "#2681D9"),
    ("fu/2.ec", "美食天下", "美食", "#E0622C"),
    ("fu/3.ec", "58同城", "分类信息", "#F26B21"),
    ("fu/4.ec", "百姓网", "分类信息", "#35A35B"),
    ("fu/5.ec", "大众点评", "美食", "#F05A28"),
    ("fu/6.ec", "赶集网", "生活服务", "#0E8F8F"),
    ("fu/7.ec", "搜房", "房产", "#D23B3B"),
    # Finance.
    ("tou/1.ec", "网易财经", "财经", "#C92C2C"),
    ("tou/2.ec", "财新网", "财经", "#A3262A"),
    ("tou/3.ec", "东方财富", "股票", "#D9442B"),
    ("tou/4.ec", "凤凰财经", "财经", "#B8252B"),
    ("tou/5.ec", "金融界", "财经", "#1B5FAA"),
    ("tou/6.ec", "第一财经", "财经", "#1F3F8F"),
    ("tou/7.ec", "中国证券", "证券", "#C0392B"),
    ("tou/8.ec", "新浪财经", "财经", "#E4573D"),
    ("tou/9.ce", "和讯网", "财经", "#2C6EB5"),
    # A picture of its own folder that nothing reads.
    ("zi/1.ec", "Velk", "导航", "#3C8CF0"),
]


def write_all(tree):
    paths = []
    for relative, name, category, colour in LOGOS:
        path = tree / "logo" / relative
        save_gif(draw_face(name, category, colour), path)
        paths.append(path)
    return paths
