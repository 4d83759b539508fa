import os
import os
D=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'content', 'stages')
imp=set('~#cx')
# stage: (map, music, title, party{char:(x,y)}, enemies[(char,x,y)])
P=lambda **k:k
stages={
 1:(1,11,'渡し場の夜 (bandits and a mercenary at the ferry landing)',
    {'0':(6,4),'1':(6,5),'5':(4,4)},
    [('a',15,2),('a',16,5),('a',14,8),('b',18,4),('a',17,9)]),
 2:(2,11,'葦原の道 (the reed marsh road)',
    {'0':(2,3),'1':(3,4),'5':(1,3)},
    [('a',10,3),('a',12,5),('b',15,5),('a',13,9)]),
 3:(3,11,'古い石橋 (the old stone bridge)',
    {'0':(2,5),'1':(2,4),'2':(3,5),'5':(0,5)},
    [('a',9,5),('a',15,4),('b',16,5),('b',17,8)]),
 4:(4,11,'狼の森 (the wolf forest)',
    {'0':(3,3),'1':(4,3),'2':(2,4),'3':(3,4),'5':(2,3)},
    [('a',13,9),('a',10,5),('a',12,1),('b',16,7)]),
 5:(5,11,'段々畑 (the terraced fields)',
    {'0':(2,2),'1':(3,2),'2':(4,2),'3':(5,2),'4':(6,2),'5':(1,2)},
    [('b',12,6),('b',15,6),('b',18,6),('f',18,2)]),
 6:(6,11,'燃える町 (the burning town)',
    {'0':(1,3),'1':(1,7),'2':(2,3),'3':(2,7),'4':(0,2),'5':(0,4)},
    [('a',8,2),('a',10,3),('b',14,3),('a',12,8),('a',16,2),('b',17,8)]),
 7:(7,12,'結界の庭 (the ward statues\' garden)',
    {'0':(8,9),'1':(9,9),'2':(10,9),'3':(11,9),'4':(9,10),'5':(10,10)},
    [('h',3,3),('h',16,3)]),
 8:(8,12,'南門の攻防 (the siege of the south gate)',
    {'0':(13,5),'1':(14,5),'2':(13,4),'3':(14,6),'4':(12,5),'5':(15,5),'6':(11,5)},
    [('a',2,1),('b',3,3),('a',2,8),('a',5,9)]),
 9:(9,12,'北の峠 (the mountain pass)',
    {'0':(1,4),'1':(2,4),'2':(1,5),'3':(3,5),'4':(2,5),'5':(0,4),'6':(4,4)},
    [('b',11,3),('b',14,7),('b',16,5),('b',19,6)]),
 10:(10,12,'沈んだ修道院 (the drowned monastery)',
    {'0':(1,5),'1':(2,5),'2':(2,4),'3':(3,5),'4':(2,6),'5':(1,6),'6':(3,4),'7':(1,4)},
    [('b',8,3),('b',12,7),('b',11,5),('b',16,5)]),
 11:(11,12,'湖の土手道 (the lake causeway)',
    {'0':(1,3),'1':(1,7),'2':(0,4),'3':(0,6),'4':(1,4),'5':(0,5),'6':(1,6),'7':(1,5)},
    [('c',3,2)]),
 12:(12,13,'霧の玉座 (the Mist King\'s throne)',
    {'0':(1,5),'1':(2,4),'2':(2,6),'3':(3,5),'4':(1,3),'5':(0,5),'6':(1,7),'7':(2,5)},
    [('j',16,5)]),
}
for n,(m,mus,title,party,en) in stages.items():
    terr=open(f'{D}/map{m:02d}.txt').read().split('\n')[:11]
    g=[['.']*20 for _ in range(11)]
    units=[(c,x,y) for c,(x,y) in party.items()]+en
    for c,x,y in units:
        best=None
        for d in range(0,6):
            for dx in range(-d,d+1):
                for dy in range(-d,d+1):
                    if abs(dx)+abs(dy)!=d: continue
                    X,Y=x+dx,y+dy
                    if 0<=X<20 and 0<=Y<11 and terr[Y][X] not in imp and g[Y][X]=='.':
                        best=(X,Y); break
                if best: break
            if best: break
        if best!=(x,y): print('stage',n,c,(x,y),'->',best)
        g[best[1]][best[0]]=c
    with open(f'{D}/stage{n:02d}.txt','w') as f:
        f.write(f'; ステージ {n}: {title}\nmap {m:02d}\nmusic {mus}\ndeploy\n')
        for r in g: f.write(''.join(r)+'\n')
print('ok')
